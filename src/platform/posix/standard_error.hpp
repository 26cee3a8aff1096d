#pragma once
// Standard error while the game has the terminal. The libraries the sound loads write their
// complaints there, and some have no switch to stop them (the sound server's client library);
// on the terminal they would land on the game's screen. So it goes to /dev/null from the
// moment the game takes the terminal until it gives it back, and the game's own messages
// before and after still reach the real one.

namespace standard_error {

// Sends standard error to /dev/null, keeping the real one aside; does nothing if silenced.
void Silence();
// Puts the real standard error back. Async-signal-safe, for the crash path.
void Restore();

}  // namespace standard_error
