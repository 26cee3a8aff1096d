// Test-only: the console device of crisis.exe under the end-to-end tests' control, never
// installed.
//
//   console_probe [DRAWING] keys LOG  shows every byte GetKey returns and appends each to LOG,
//                                     one decimal number a line; ended from outside
//   console_probe [DRAWING] game      plays the game itself (saves in the current folder)
//   console_probe [DRAWING] act       shows a screen, then on a key: 1 Ctrl-Break, 2 the window
//                                     closed (each handled as Windows hands them to the
//                                     process: on a thread of their own), 3 an access
//                                     violation, 4 abort, 5 an exception nobody catches, q the
//                                     game's own end (status 0)
//
// DRAWING --cells draws through the console API alone, --sequences through sequences wherever the
// console takes them (Wine's too); the probe draws as crisis.exe does otherwise.

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "campaign/run_game.hpp"
#include "console/console.hpp"
#include "console/numbers.hpp"
#include "console/random.hpp"
#include "platform/windows/console_device.hpp"
#include "platform/windows/control_events.hpp"
#include "platform/windows/windows_file_store.hpp"

namespace {

[[noreturn]] void Keys(Console& console, const char* logPath) {
  std::FILE* log = std::fopen(logPath, "a");
  console.SetTextColour(Colour::LightGrey);
  console.WriteLine("console_probe: every byte GetKey returns");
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

void Crash() {
  volatile int* nowhere = nullptr;
  *nowhere = 1;
}

[[noreturn]] void Act(Console& console) {
  console.SetTextColour(Colour::Yellow);
  console.WriteLine("console_probe: 1 break, 2 close, 3 crash, 4 abort, 5 throw, q quit");
  for (;;) {
    switch (console.GetKey()) {
      case '1':
        windows_control::RaiseForTest(CTRL_BREAK_EVENT);
        break;
      case '2':
        windows_control::RaiseForTest(CTRL_CLOSE_EVENT);
        break;
      case '3':
        Crash();
        break;
      case '4':
        std::abort();
      case '5':
        throw std::runtime_error("nobody catches this");
      case 'q':
        console.EndRun(0);
      default:
        break;
    }
  }
}

}  // namespace

// The probe's 5 lets an exception escape on purpose.
int main(int argc, char** argv) {  // NOLINT(bugprone-exception-escape)
  int next = 1;
  ConsoleDrawing drawing = ConsoleDrawing::Automatic;
  if (argc > next && std::string_view(argv[next]) == "--cells") {
    drawing = ConsoleDrawing::Cells;
    ++next;
  } else if (argc > next && std::string_view(argv[next]) == "--sequences") {
    drawing = ConsoleDrawing::Sequences;
    ++next;
  }
  const std::string_view mode = argc > next ? argv[next] : "";
  auto device = OpenConsole(std::make_unique<SilentSpeaker>(), drawing);
  if (!device || (mode == "keys" && argc <= next + 1)) {
    std::fputs("usage: console_probe [--cells | --sequences] keys LOG | game | act, in a console\n",
               stderr);
    return 2;
  }
  Console console(*device);
  if (mode == "keys") Keys(console, argv[next + 1]);
  if (mode == "act") Act(console);
  Pcg32Random random;
  WindowsFileStore files;
  Game game(console, random, files);
  RunGame(game, TimeOfDaySeed());
}
