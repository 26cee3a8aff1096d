// Test-only: runs a program in this console and notes what the console was before and after
// it, never installed. Meanwhile it carries out the commands an end-to-end test leaves in the
// file COMMAND (then removes it): "ctrl-c" sends Ctrl-C to the console (as typing it does in a
// real console, which Wine's console in a terminal does not pass on), "size COLUMNS ROWS" makes
// the window and its buffer that size (as a player's resize does).
//
//   console_check REPORT COMMAND PROGRAM [ARGUMENT...]
//
// REPORT gets the lines "before: ...", "after: ..." (input mode, the active buffer's output
// mode, its size and window, its cursor, the code pages) and "status: N", the program's exit
// status.

#include <windows.h>

#include <cstdio>
#include <string>

namespace {

std::string ConsoleState() {
  HANDLE input =
      CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                  nullptr, OPEN_EXISTING, 0, nullptr);
  HANDLE output =
      CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                  nullptr, OPEN_EXISTING, 0, nullptr);
  DWORD inputMode = 0;
  DWORD outputMode = 0;
  GetConsoleMode(input, &inputMode);
  GetConsoleMode(output, &outputMode);
  CONSOLE_SCREEN_BUFFER_INFO info{};
  GetConsoleScreenBufferInfo(output, &info);
  CONSOLE_CURSOR_INFO cursor{};
  GetConsoleCursorInfo(output, &cursor);
  char text[400];
  std::snprintf(text, sizeof text,
                "input mode %#lx, output mode %#lx, buffer %dx%d, window %d,%d-%d,%d, attributes "
                "%#x, cursor %d,%d size %lu visible %d, code pages %u/%u",
                inputMode, outputMode, info.dwSize.X, info.dwSize.Y, info.srWindow.Left,
                info.srWindow.Top, info.srWindow.Right, info.srWindow.Bottom, info.wAttributes,
                info.dwCursorPosition.X, info.dwCursorPosition.Y, cursor.dwSize, cursor.bVisible,
                GetConsoleCP(), GetConsoleOutputCP());
  CloseHandle(input);
  CloseHandle(output);
  return text;
}

void Resize(short columns, short rows) {
  HANDLE output =
      CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                  nullptr, OPEN_EXISTING, 0, nullptr);
  // A window never larger than its buffer: shrink the window first, grow the buffer first.
  const SMALL_RECT window{0, 0, static_cast<SHORT>(columns - 1), static_cast<SHORT>(rows - 1)};
  SetConsoleWindowInfo(output, TRUE, &window);
  SetConsoleScreenBufferSize(output, COORD{columns, rows});
  SetConsoleWindowInfo(output, TRUE, &window);
  CloseHandle(output);
}

void CarryOut(const char* commandPath) {
  std::FILE* file = std::fopen(commandPath, "r");
  if (file == nullptr) return;
  char line[100] = {};
  const bool read = std::fgets(line, sizeof line, file) != nullptr;
  std::fclose(file);
  std::remove(commandPath);
  if (!read) return;
  int columns = 0;
  int rows = 0;
  if (std::string(line).rfind("ctrl-c", 0) == 0) {
    GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0);
  } else if (std::sscanf(line, "size %d %d", &columns, &rows) == 2) {
    Resize(static_cast<short>(columns), static_cast<short>(rows));
  }
}

// Ctrl-C ends the program, not this.
BOOL WINAPI Ignore(DWORD /*event*/) {
  return TRUE;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fputs("usage: console_check REPORT COMMAND PROGRAM [ARGUMENT...]\n", stderr);
    return 2;
  }
  std::string command;
  for (int i = 3; i < argc; ++i) {
    if (!command.empty()) command += ' ';
    command += std::string("\"") + argv[i] + "\"";
  }
  const std::string before = ConsoleState();
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                     &startup, &process) == 0) {
    std::fprintf(stderr, "console_check: %s did not start (%lu)\n", argv[3], GetLastError());
    return 1;
  }
  SetConsoleCtrlHandler(Ignore, TRUE);
  while (WaitForSingleObject(process.hProcess, 50) == WAIT_TIMEOUT) CarryOut(argv[2]);
  DWORD status = 0;
  GetExitCodeProcess(process.hProcess, &status);
  const std::string after = ConsoleState();
  std::FILE* report = std::fopen(argv[1], "w");
  if (report == nullptr) return 1;
  std::fprintf(report, "before: %s\nafter: %s\nstatus: %lu\n", before.c_str(), after.c_str(),
               status);
  std::fclose(report);
  return 0;
}
