#pragma once
// The Win32 console taken for the game and given back: a screen buffer of the game's own made
// active (so the window's text, its scroll-back, colours and cursor stay untouched in the
// player's buffer), its output in virtual-terminal mode where the console accepts it (except
// under Wine, see below), and the
// input switched to key records (no line editing, no echo, no mouse; Ctrl-C stays a control
// event). The code pages are never changed: the game writes and reads UTF-16. Giving the
// console back makes the player's buffer active again and puts the input mode back; the same
// runs from the control-event handler and on a crash.

#include <windows.h>

#include <memory>
#include <optional>
#include <string_view>

// How the game's buffer is drawn.
enum class ConsoleDrawing {
  // Virtual-terminal sequences where the console takes them, the console API's cells
  // elsewhere. Wine's console (8.0) takes the mode but, in a terminal, shows no more than a
  // few dozen characters of sequences a write correctly (it passes them on and redraws over
  // them), so under Wine the cells are drawn.
  Automatic,
  Sequences,  // wherever the console takes the mode, Wine's too
  Cells,      // the console API's cells alone
};

// Whether the program runs under Wine (its ntdll names its version).
bool RunningUnderWine();

// Whether records wait in the console's input, taking none and waiting for none; empty once
// the console has gone. They are peeked at, not counted: Wine's console reads what was typed
// in its terminal only for a program that asks for records, and a count asks for none.
std::optional<bool> RecordsWaiting(HANDLE input);

// Writes UTF-8 text to a console as its Unicode text, in as few writes as it takes; stops where
// the console refuses it (it has gone).
void WriteToConsole(HANDLE console, std::string_view text);

class ConsoleSession {
 public:
  // Null when standard input or output is not a console, or the console will not make a
  // screen buffer.
  static std::unique_ptr<ConsoleSession> Open(ConsoleDrawing drawing = ConsoleDrawing::Automatic);
  ~ConsoleSession();
  ConsoleSession(const ConsoleSession&) = delete;
  ConsoleSession& operator=(const ConsoleSession&) = delete;

  HANDLE Input() const { return input_; }
  HANDLE Buffer() const { return screen_; }
  // Whether the game's buffer takes virtual-terminal sequences.
  bool VirtualTerminal() const { return virtualTerminal_; }

  // The window on the game's buffer: its size and where it stands.
  struct Window {
    int Rows = 0;
    int Columns = 0;
    int Top = 0;
    int Left = 0;
    bool operator==(const Window&) const = default;
  };
  // Measures the window and keeps the buffer the window's size, so it has no scroll bars.
  Window Measure();

  // Gives the console back; only the first call does anything.
  void Restore();

 private:
  ConsoleSession() = default;

  HANDLE input_ = INVALID_HANDLE_VALUE;
  HANDLE original_ = INVALID_HANDLE_VALUE;  // the buffer that was active
  HANDLE screen_ = INVALID_HANDLE_VALUE;    // the game's
  DWORD inputMode_ = 0;
  bool virtualTerminal_ = false;
};
