#pragma once
// The speaker the game plays its tones on: SDL2's audio where the game was built with SDL2 and
// a sound device may be there, silence otherwise. Opening costs the start nothing: the device
// starts in the background.

#include <memory>
#include <string>

#include "platform/sound/speaker.hpp"

std::unique_ptr<Speaker> OpenSpeaker();

// Whether SDL could find a sound device, judged without loading it, from the environment and a
// few files: a driver named in SDL_AUDIODRIVER that SDL has (its disk and dummy drivers always
// play), a sound server's address or socket, an audio device node, a sound server that the
// client library would start, or a configuration that may name any of these. Where none is
// found SDL, which would map some sixty libraries for nothing, never enters the process. The
// fixed paths are looked up under root (a folder, or "" for the machine's own).
bool SoundDeviceMayExist(const std::string& root = "");
