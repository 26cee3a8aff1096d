#pragma once
// A file's bytes through a buffer, for the readers of saved games and recordings: a file of many
// megabytes is read in a few large reads and passed over at the speed of memory, and no more
// than the buffer is ever held.

#include <cstddef>
#include <functional>
#include <memory>
#include <string_view>

#include "game/file_store.hpp"

// Where the bytes come from: fills at most `room` bytes at `into` and gives how many, 0 at the
// end of the file, or -1 when the bytes cannot be read (the source keeps the reason).
using ByteFill = std::function<std::ptrdiff_t(char* into, std::size_t room)>;

// The bytes of a file in the store. `betweenReads` runs before every read, and again when a
// signal breaks one off: it may end the run there (the devices' signals and hang-ups), so a read
// of a huge file or a slow one never holds the game.
ByteFill FillFrom(FileReading& file, std::function<void()> betweenReads);

class BufferedBytes {
 public:
  // A multiple of 8, which files that are fussy about sizes take (those of /proc).
  static constexpr std::size_t BufferSize = std::size_t{64} << 10;

  explicit BufferedBytes(ByteFill fill);

  // The bytes read and not yet taken, reading more when none are left: empty at the file's end
  // and once a read has failed.
  std::string_view Ahead();
  // Takes `count` of the bytes Ahead gave.
  void Take(std::size_t count) { next_ += count; }
  bool Failed() const { return failed_; }

 private:
  ByteFill fill_;
  std::unique_ptr<char[]> buffer_;  // left unfilled until read into
  std::size_t next_ = 0;
  std::size_t filled_ = 0;
  bool ended_ = false;
  bool failed_ = false;
};
