#pragma once
// Standard input's bytes when it is a file or a pipe, read on a thread of their own: a read
// of a pipe blocks until its writer writes, and the game's thread must still see its control
// events and the decoder's 100 ms wait for the rest of an escape sequence. Raw bytes through
// ReadFile, never the C runtime's text mode (which drops carriage returns and ends the input
// at byte 26).

#include <windows.h>

#include <cstdint>
#include <memory>
#include <vector>

class InputBytes {
 public:
  explicit InputBytes(HANDLE input);
  ~InputBytes();
  InputBytes(const InputBytes&) = delete;
  InputBytes& operator=(const InputBytes&) = delete;

  // Set while bytes or the end wait to be taken.
  HANDLE Ready() const;
  // Moves the bytes that have come to `bytes`; true once the input has ended and everything
  // before the end has been taken.
  bool Take(std::vector<std::uint8_t>& bytes);

  struct Shared;

 private:
  std::shared_ptr<Shared> shared_;  // the reading thread holds it too, to the process's end
};
