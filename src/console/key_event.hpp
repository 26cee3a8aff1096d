#pragma once
// One key as a device delivers it: a byte, or an extended key with its scan code.

#include <cstdint>

struct KeyEvent {
  bool Extended = false;
  std::uint8_t Code = 0;
};
