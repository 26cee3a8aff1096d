/*
 * Asking for a key ends the whole process with status 129.
 */
#include "platform/null/null_device.hpp"

#include <cstdlib>

namespace {
constexpr int kHungUp = 129;
}

KeyEvent NullDevice::WaitForKey() {
  EndRun(kHungUp);
}

void NullDevice::EndRun(int status) {
  std::exit(status);
}
