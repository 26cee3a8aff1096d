#pragma once
// The Win32 console: the screen model drawn in a screen buffer of the game's own, through
// virtual-terminal sequences where the console takes them and the console API's cells
// otherwise, in the sixteen text colours on black; keys read as the console's key records and
// turned into DOS keys; the window's size followed (a window too small shows how to make it
// larger); and the console given back as it was found on every way out: the game's own ends,
// Ctrl-C, Ctrl-Break, the window closed, and a crash.

#include <memory>

#include "console/console.hpp"
#include "platform/sound/speaker.hpp"
#include "platform/windows/console_session.hpp"

// Whether standard input and output are both a console.
bool ConsolePresent();

// The console device; null when standard input or output is not a console.
std::unique_ptr<ConsoleDevice> OpenConsole(std::unique_ptr<Speaker> speaker,
                                           ConsoleDrawing drawing = ConsoleDrawing::Automatic);
