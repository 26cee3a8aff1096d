#include "platform/windows/console_session.hpp"

#include <algorithm>
#include <atomic>
#include <string>

#include "platform/windows/control_events.hpp"
#include "platform/windows/wide_text.hpp"

namespace {

// What the crash filter and the control-event handler give back, from any thread.
struct Taken {
  // Set last and cleared first: the other fields mean something only while it is true. There is
  // room for one session at a time.
  std::atomic<bool> Active{false};
  HANDLE Input = INVALID_HANDLE_VALUE;
  HANDLE Original = INVALID_HANDLE_VALUE;
  DWORD InputMode = 0;
};
Taken taken;

void GiveBack() {
  // The exchange lets one caller through, so a handler's thread and Restore cannot both undo the
  // console, and a second Restore does nothing.
  if (!taken.Active.exchange(false)) return;
  SetConsoleActiveScreenBuffer(taken.Original);
  SetConsoleMode(taken.Input, taken.InputMode);
}

// Keys as records: no line editing, echo, mouse or virtual-terminal input. Ctrl-C stays a
// control event; quick edit and insert mode stay as the player set them.
DWORD GameInputMode(DWORD original) {
  // The quick edit and insert bits count only together with ENABLE_EXTENDED_FLAGS, so that flag is
  // kept with them. ENABLE_WINDOW_INPUT brings the size records that make the device redraw.
  constexpr DWORD kKept =
      ENABLE_INSERT_MODE | ENABLE_QUICK_EDIT_MODE | ENABLE_EXTENDED_FLAGS | ENABLE_AUTO_POSITION;
  return (original & kKept) | ENABLE_PROCESSED_INPUT | ENABLE_WINDOW_INPUT;
}

}  // namespace

bool RunningUnderWine() {
  HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

// Peeking leaves the record in the queue for the real read. No value means the call failed, which
// differs from false, an empty queue.
std::optional<bool> RecordsWaiting(HANDLE input) {
  INPUT_RECORD record{};
  DWORD waiting = 0;
  if (PeekConsoleInputW(input, &record, 1, &waiting) == 0) return std::nullopt;
  return waiting > 0;
}

void WriteToConsole(HANDLE console, std::string_view text) {
  const std::wstring wide = WideFromUtf8(text);
  std::size_t done = 0;
  while (done < wide.size()) {
    DWORD written = 0;
    const auto length = static_cast<DWORD>(std::min<std::size_t>(wide.size() - done, 1U << 15));
    if (WriteConsoleW(console, wide.data() + done, length, &written, nullptr) == 0 ||
        written == 0) {
      return;
    }
    done += written;
  }
}

std::unique_ptr<ConsoleSession> ConsoleSession::Open(ConsoleDrawing drawing) {
  HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
  DWORD inputMode = 0;
  DWORD outputMode = 0;
  if (GetConsoleMode(input, &inputMode) == 0 || GetConsoleMode(output, &outputMode) == 0) {
    return nullptr;
  }
  // Made before the handles are opened, so that an early return closes whichever one did open
  // through the destructor.
  std::unique_ptr<ConsoleSession> session(new ConsoleSession());
  session->input_ = input;
  session->inputMode_ = inputMode;
  // The buffer active now, whichever standard output names.
  session->original_ =
      CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                  nullptr, OPEN_EXISTING, 0, nullptr);
  session->screen_ =
      CreateConsoleScreenBuffer(GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, CONSOLE_TEXTMODE_BUFFER, nullptr);
  if (session->original_ == INVALID_HANDLE_VALUE || session->screen_ == INVALID_HANDLE_VALUE) {
    return nullptr;
  }
  // No wrap at the end of a line: the renderer positions every cell itself.
  constexpr DWORD kVirtualTerminal =
      ENABLE_PROCESSED_OUTPUT | ENABLE_VIRTUAL_TERMINAL_PROCESSING | DISABLE_NEWLINE_AUTO_RETURN;
  // Second try for a console that refuses the mode with DISABLE_NEWLINE_AUTO_RETURN. If both fail,
  // the session falls back to cells.
  constexpr DWORD kWithoutNewlineMode =
      ENABLE_PROCESSED_OUTPUT | ENABLE_VIRTUAL_TERMINAL_PROCESSING;
  const bool allowVirtualTerminal = drawing == ConsoleDrawing::Sequences ||
                                    (drawing == ConsoleDrawing::Automatic && !RunningUnderWine());
  session->virtualTerminal_ =
      allowVirtualTerminal && (SetConsoleMode(session->screen_, kVirtualTerminal) != 0 ||
                               SetConsoleMode(session->screen_, kWithoutNewlineMode) != 0);
  if (!session->virtualTerminal_) SetConsoleMode(session->screen_, ENABLE_PROCESSED_OUTPUT);

  // The fields are filled before Active is set, as another thread may call GiveBack from then on.
  // The console is changed only afterwards, so an end partway through is still undone.
  taken.Input = session->input_;
  taken.Original = session->original_;
  taken.InputMode = session->inputMode_;
  taken.Active.store(true);
  windows_control::Install(GiveBack);
  SetConsoleMode(input, GameInputMode(inputMode));
  SetConsoleActiveScreenBuffer(session->screen_);
  session->Measure();
  return session;
}

ConsoleSession::~ConsoleSession() {
  // The original buffer has to be active again before its handle, which GiveBack uses, is closed.
  Restore();
  if (screen_ != INVALID_HANDLE_VALUE) CloseHandle(screen_);
  if (original_ != INVALID_HANDLE_VALUE) CloseHandle(original_);
}

void ConsoleSession::Restore() {
  GiveBack();
}

ConsoleSession::Window ConsoleSession::Measure() {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (GetConsoleScreenBufferInfo(screen_, &info) == 0)
    return {25, 80, 0, 0};  // the screen model's size
  // The window's edges are inclusive, hence the 1: columns 0 to 79 make 80.
  Window window{info.srWindow.Bottom - info.srWindow.Top + 1,
                info.srWindow.Right - info.srWindow.Left + 1, info.srWindow.Top,
                info.srWindow.Left};
  // A buffer the size of the window leaves nothing to scroll. If the resize fails, the old offsets
  // stay, so cells still land in the visible part.
  if (info.dwSize.X != window.Columns || info.dwSize.Y != window.Rows) {
    const COORD size{static_cast<SHORT>(window.Columns), static_cast<SHORT>(window.Rows)};
    if (SetConsoleScreenBufferSize(screen_, size) != 0) {
      window.Top = 0;
      window.Left = 0;
    }
  }
  return window;
}
