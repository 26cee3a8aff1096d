#pragma once
// Plain text on a POSIX system (crisis --plain): standard output, keys from the terminal in its
// raw mode when standard input is one (left as it was found on every way out), or else from
// standard input's bytes; signals end, stop and continue the run as for the terminal.

#include <memory>

#include "console/console.hpp"
#include "platform/sound/speaker.hpp"

// The plain-text device on standard input and output.
std::unique_ptr<ConsoleDevice> OpenPlainText(std::unique_ptr<Speaker> speaker);
