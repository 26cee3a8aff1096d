#include "platform/terminal/terminfo.hpp"

#include <curses.h>  // OK, and the types term.h expects before it
#include <term.h>
#include <unistd.h>

namespace {

// Drops the padding of old hardware terminals ("$<5>"): a delay for terminfo's tputs
// to make, which no terminal of today needs, and never bytes for the terminal itself.
std::string WithoutPadding(std::string text) {
  for (std::size_t start = text.find("$<"); start != std::string::npos;
       start = text.find("$<", start)) {
    const std::size_t end = text.find('>', start);
    if (end == std::string::npos) break;
    text.erase(start, end - start + 1);
  }
  return text;
}

// A string capability, or empty when the terminal has none.
std::string Text(const char* name) {
  // tigetstr takes a non-const name in older terminfo headers.
  const char* value = tigetstr(const_cast<char*>(name));
  // NOLINTNEXTLINE(performance-no-int-to-ptr): terminfo marks a missing capability with -1
  if (value == nullptr || value == reinterpret_cast<char*>(-1)) return {};
  return WithoutPadding(value);
}

bool Flag(const char* name) {
  return tigetflag(const_cast<char*>(name)) > 0;
}

// A capability with parameters, filled in; the template is kept by value.
std::string Filled(const std::string& capability, int first, int second = 0) {
  if (capability.empty()) return {};
  const char* filled = tiparm(capability.c_str(), first, second);
  return filled == nullptr ? std::string() : WithoutPadding(filled);
}

}  // namespace

std::optional<TerminalDescription> DescribeTerminal(bool utf8) {
  int error = 0;
  if (setupterm(nullptr, STDOUT_FILENO, &error) != OK) return std::nullopt;
  const std::string cup = Text("cup");
  if (cup.empty()) return std::nullopt;
  const std::string setaf = Text("setaf");
  const std::string setab = Text("setab");
  const std::string csr = Text("csr");

  TerminalDescription d;
  auto& c = d.Capabilities;
  c.MoveTo = [cup](int row, int column) { return Filled(cup, row, column); };
  c.Foreground = [setaf](int colour) { return Filled(setaf, colour); };
  c.Background = [setab](int colour) { return Filled(setab, colour); };
  if (!csr.empty())
    c.ScrollRegion = [csr](int top, int bottom) { return Filled(csr, top, bottom); };
  c.ClearScreen = Text("clear");
  c.PlainText = Text("sgr0");
  c.Bold = Text("bold");
  c.ScrollUp = Text("ind");
  const int colours = tigetnum(const_cast<char*>("colors"));
  c.Colours = (setaf.empty() || setab.empty()) ? 0 : colours;
  c.BackColourErase = Flag("bce");
  c.WrapsAtOnce = Flag("am") && !Flag("xenl");
  c.Utf8 = utf8;
  d.Enter = Text("smcup") + Text("cnorm");
  d.Leave = Text("sgr0") + Text("cnorm") + Text("rmcup");
  return d;
}
