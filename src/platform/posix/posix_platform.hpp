#pragma once
// The POSIX system as the program uses it: the real terminal, plain text or no device, the
// speaker through SDL2 where there is sound, saved games and recordings on disk, the games kept
// in the user's state folder, and the closing words on standard output and standard error once
// the terminal is given back.

#include <memory>

#include "program/platform.hpp"

std::unique_ptr<Platform> OpenPosixPlatform();
