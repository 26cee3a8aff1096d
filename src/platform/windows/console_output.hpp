#pragma once
// How the console device brings the screen to the window: the small interface between the
// device and the two ways a Win32 console takes text. In virtual-terminal mode the shared
// renderer's sequences (with the console's fixed capabilities) go out through WriteConsoleW;
// otherwise the console API's cells are written with WriteConsoleOutputW and the cursor placed
// with SetConsoleCursorPosition. Escape sequences never reach a console that would show them.

#include <windows.h>

#include <memory>

#include "console/screen.hpp"
#include "platform/windows/console_session.hpp"

class ConsoleOutput {
 public:
  virtual ~ConsoleOutput() = default;
  // Shows the screen in the window (at least 80 x 24).
  virtual void Draw(const Screen& screen, const ConsoleSession::Window& window) = 0;
  // The message for a window too small to show the screen.
  virtual void DrawTooSmall(const ConsoleSession::Window& window) = 0;
  // What the window shows is unknown (resized, just taken): the next Draw draws everything.
  virtual void Forget() = 0;
};

// Virtual-terminal sequences to the buffer.
std::unique_ptr<ConsoleOutput> MakeSequenceOutput(HANDLE buffer);
// The console API's cells in the buffer.
std::unique_ptr<ConsoleOutput> MakeCellOutput(HANDLE buffer);
