#pragma once
// What a recording or a replay has to say when the run ends. The program says it once the
// device has given the terminal back (standard error), the page under its screen.

#include <cstdint>
#include <functional>
#include <string>

struct ClosingWord {
  enum class Kind : std::uint8_t {
    Summary,  // a replay that matched its recording: turns, level, score, the end
    Problem,  // a replay that stopped or left its recording, a recording not written
  };
  Kind What = Kind::Problem;
  std::string Line;
};

using Teller = std::function<void(const ClosingWord&)>;
