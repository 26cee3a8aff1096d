#pragma once
// The program's run, the same on every system: the recording to replay opened and refused when
// it is none (before any device is taken), the device, the recording and the files, then the
// game played through its session.

#include "program/options.hpp"
#include "program/platform.hpp"

// Plays what the options ask for on the platform. Returns the exit status only when the run is
// refused before the game starts (a recording that is none, a device that cannot be had); once
// the game plays, the device ends the run.
int RunProgram(const Options& options, Platform& platform);
