#pragma once
// What the program has to say when the run ends: a recording's or a replay's words, and
// what the game leaves unsaid. The program says it once the
// device has given the terminal back (standard error), the page under its screen.

#include <cstdint>
#include <functional>
#include <string>

struct ClosingWord {
  enum class Kind : std::uint8_t {
    Summary,          // a replay that matched its recording: turns, level, score, the end
    Problem,          // a replay that stopped or left its recording
    RecordingFailed,  // the recording could not be written, with why
    Note,             // what the game leaves unsaid at its end (a wrong verification code)
  };
  Kind What = Kind::Problem;
  std::string Line;
};

using Teller = std::function<void(const ClosingWord&)>;
