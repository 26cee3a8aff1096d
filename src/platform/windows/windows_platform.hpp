#pragma once
// Windows as the program uses it: the Win32 console, plain text or no device, the tone through
// waveOut, saved games and recordings on disk under their UTF-16 names, and the closing words
// once the console is given back.

#include <memory>

#include "program/platform.hpp"

std::unique_ptr<Platform> OpenWindowsPlatform();
