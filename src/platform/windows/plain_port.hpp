#pragma once
// Plain text on Windows (crisis --plain), the same stream as on every system. Keys come from
// the console's key records where standard input is a console, or else from its raw bytes (a
// file or a pipe of keys, read as the POSIX build reads them); when the game waits for a key
// and none is left, the run ends with status 129, as a hang-up does there. The output goes to
// the console as its Unicode text, or to a file or pipe as bytes.

#include <memory>

#include "console/console.hpp"
#include "platform/sound/speaker.hpp"

// The plain-text device on the standard handles.
std::unique_ptr<ConsoleDevice> OpenPlainText(std::unique_ptr<Speaker> speaker);
