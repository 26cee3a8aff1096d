#include "console/terminal/terminfo.hpp"

#include <curses.h>
#include <term.h>

namespace {
const char* Capability(const char* name) {
  // tigetstr takes a non-const name in older curses headers.
  const char* value = tigetstr(const_cast<char*>(name));
  // NOLINTNEXTLINE(performance-no-int-to-ptr): curses marks a missing capability with -1
  return (value == nullptr || value == reinterpret_cast<char*>(-1)) ? nullptr : value;
}
}  // namespace

std::string CrashRestoreSequence() {
  std::string sequence;
  for (const char* name : {"sgr0", "cnorm", "rmcup"}) {
    if (const char* value = Capability(name)) sequence += value;
  }
  return sequence;
}

bool TerminalCanAddressCursor() {
  return Capability("cup") != nullptr;
}
