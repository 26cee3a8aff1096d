#include "platform/posix/terminfo.hpp"

#include <curses.h>  // OK, and the types term.h expects before it
#include <term.h>
#include <unistd.h>

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <utility>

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

// The same with a memory of what it gave: the game asks for the same few moves and colours
// over and over, and curses reads the template afresh each time.
class FilledOnce {
 public:
  explicit FilledOnce(std::string capability) : capability_(std::move(capability)) {}
  std::string operator()(int first, int second = 0) {
    const auto key = (static_cast<std::uint64_t>(static_cast<std::uint32_t>(first)) << 32U) |
                     static_cast<std::uint32_t>(second);
    const auto known = filled_.find(key);
    if (known != filled_.end()) return known->second;
    return filled_.emplace(key, Filled(capability_, first, second)).first->second;
  }

 private:
  std::string capability_;
  std::unordered_map<std::uint64_t, std::string> filled_;
};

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
  c.MoveTo = [cup = std::make_shared<FilledOnce>(cup)](int row, int column) {
    return (*cup)(row, column);
  };
  c.Foreground = [setaf = std::make_shared<FilledOnce>(setaf)](int colour) {
    return (*setaf)(colour);
  };
  c.Background = [setab](int colour) { return Filled(setab, colour); };
  if (!csr.empty())
    c.ScrollRegion = [csr](int top, int bottom) { return Filled(csr, top, bottom); };
  c.ClearScreen = Text("clear");
  c.EraseLine = Text("el");
  c.EraseDown = Text("ed");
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
