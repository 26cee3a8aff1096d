#include "platform/posix/refusal.hpp"

#include <curses.h>
#include <term.h>
#include <unistd.h>

#include <cstdlib>

namespace {

constexpr const char* kPlayAnyway = "; crisis --plain plays without one.\n";

// The value as the player set it, with no byte that would act on their terminal.
std::string Printable(const char* text) {
  std::string printable;
  for (const char* c = text; *c != '\0'; ++c) {
    const auto byte = static_cast<unsigned char>(*c);
    printable.push_back(byte < 32 || byte == 127 ? '?' : *c);
  }
  return printable;
}

std::string WhatTermIs() {
  const char* term = std::getenv("TERM");
  if (term == nullptr || *term == '\0') return "TERM is not set";
  std::string named = "TERM is " + Printable(term);
  int error = 0;
  if (setupterm(nullptr, STDOUT_FILENO, &error) != OK) {
    return named + ", which this system does not know";
  }
  return named;
}

}  // namespace

std::string TerminalRefusal() {
  if (isatty(STDIN_FILENO) == 0 || isatty(STDOUT_FILENO) == 0) {
    return std::string("crisis needs a terminal") + kPlayAnyway;
  }
  return "crisis needs a terminal that can move its cursor (" + WhatTermIs() + ")" + kPlayAnyway;
}
