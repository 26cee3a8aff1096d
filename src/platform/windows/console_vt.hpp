#pragma once
// What the Win32 console takes in its virtual-terminal mode, as the shared screen renderer
// needs it: fixed strings in place of terminfo's, since every console that accepts
// ENABLE_VIRTUAL_TERMINAL_PROCESSING understands the same sequences. Plain code.

#include "platform/text/screen_renderer.hpp"

// Cursor addressing, the sixteen colours as SGR 30-37 and 90-97 on black, a scroll region,
// erasing in the colour in force, and scrolling by SU. The console's own wrap at the end of a
// line is off (the device clears ENABLE_WRAP_AT_EOL_OUTPUT), so the last cell may be written.
TerminalCapabilities WindowsConsoleCapabilities();
