#include "platform/windows/control_events.hpp"

#include <windows.h>

#include <atomic>
#include <csignal>
#include <mutex>
#include <thread>

namespace windows_control {
namespace {

void (*lastWords)() = nullptr;  // said by EndByControlEvent, on the game's thread

// How long the handler lets the game's thread end the run before it ends it itself. Windows
// ends a process whose handler of a closed window takes longer than five seconds.
constexpr DWORD kGameThreadWait = 1000;

std::atomic<RestoreFunction> restoreFunction{nullptr};
std::atomic<int> pendingEvent{-1};
std::atomic<HANDLE> consoleInput{nullptr};
HANDLE wakeEvent = nullptr;
std::once_flag installed;

void RestoreConsole() {
  if (const RestoreFunction restore = restoreFunction.load()) restore();
}

void WakeTheGame() {
  SetEvent(wakeEvent);
  if (HANDLE input = consoleInput.load(); input != nullptr) {
    INPUT_RECORD record{};
    record.EventType = MENU_EVENT;
    record.Event.MenuEvent.dwCommandId = WakeCommand;
    DWORD written = 0;
    WriteConsoleInputW(input, &record, 1, &written);
  }
}

BOOL WINAPI OnControlEvent(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
      break;
    default:
      return FALSE;
  }
  int none = -1;
  pendingEvent.compare_exchange_strong(none, static_cast<int>(event));
  WakeTheGame();
  // The game's thread ends the process meanwhile, this thread with it.
  Sleep(kGameThreadWait);
  RestoreConsole();
  ExitProcess(EndedByControlEvent);
}

LONG WINAPI OnCrash(EXCEPTION_POINTERS* /*exception*/) {
  RestoreConsole();
  return EXCEPTION_CONTINUE_SEARCH;  // Windows' crash handling goes on as without us
}

void OnAbort(int /*signal*/) {
  RestoreConsole();
  // Returning lets abort end the process as it would have.
}

}  // namespace

void Install(RestoreFunction restore) {
  restoreFunction.store(restore);
  std::call_once(installed, [] {
    wakeEvent = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    SetConsoleCtrlHandler(OnControlEvent, TRUE);
    SetUnhandledExceptionFilter(OnCrash);
    std::signal(SIGABRT, OnAbort);
  });
}

void WakeConsoleInput(void* input) {
  consoleInput.store(static_cast<HANDLE>(input));
}

void* WakeEvent() {
  return wakeEvent;
}

int TakeEnding() {
  return pendingEvent.exchange(-1);
}

void SayBeforeEnding(void (*words)()) {
  lastWords = words;
}

void EndByControlEvent() {
  RestoreConsole();
  if (lastWords != nullptr) lastWords();
  ExitProcess(EndedByControlEvent);
}

void RaiseForTest(std::uint32_t event) {
  std::thread([event] { OnControlEvent(event); }).detach();
}

}  // namespace windows_control
