#pragma once
// The speaker the game plays its tones on: SDL2's audio where the game was built with SDL2,
// silence otherwise. Opening costs the start nothing: the device starts in the background.

#include <memory>

#include "console/speaker.hpp"

std::unique_ptr<Speaker> OpenSpeaker();
