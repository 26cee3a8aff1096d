// Test-only: shows every byte GetKey returns on the real terminal, and appends each to the
// file named on the command line, one decimal number a line. Ended by a signal.

#include <cstdio>
#include <string>

#include "console/console.hpp"
#include "console/numbers.hpp"
#include "platform/posix/terminal_device.hpp"

int main(int argc, char** argv) {
  auto terminal = OpenTerminal(std::make_unique<SilentSpeaker>());
  if (!terminal) {
    std::fputs("keyprobe needs a terminal\n", stderr);
    return 1;
  }
  std::FILE* log = argc > 1 ? std::fopen(argv[1], "a") : nullptr;
  Console console(*terminal);
  console.SetTextColour(Colour::LightGrey);
  console.WriteLine("keyprobe: every byte GetKey returns");
  for (;;) {
    const std::uint8_t key = console.GetKey();
    console.WriteText(std::string_view(DecimalText(key)));
    console.WriteText(' ');
    if (log != nullptr) {
      std::fprintf(log, "%d\n", key);
      std::fflush(log);
    }
  }
}
