#pragma once
// SDL2's audio, loaded at run time: the game does not link SDL, whose loading would cost every
// start several milliseconds; the speaker loads it in the background. Loading also quiets SDL
// and ALSA, which would otherwise write their complaints over the game's screen, and keeps
// SDL's hands off the game's signals. Only the speaker's start-up thread includes this.

#include <SDL.h>

struct SdlAudio {
  decltype(&SDL_SetHintWithPriority) SetHintWithPriority = nullptr;
  decltype(&SDL_LogSetOutputFunction) LogSetOutputFunction = nullptr;
  decltype(&SDL_InitSubSystem) InitSubSystem = nullptr;
  decltype(&SDL_QuitSubSystem) QuitSubSystem = nullptr;
  decltype(&SDL_Quit) Quit = nullptr;
  decltype(&SDL_OpenAudioDevice) OpenAudioDevice = nullptr;
  decltype(&SDL_PauseAudioDevice) PauseAudioDevice = nullptr;
  decltype(&SDL_LockAudioDevice) LockAudioDevice = nullptr;
  decltype(&SDL_UnlockAudioDevice) UnlockAudioDevice = nullptr;
  decltype(&SDL_CloseAudioDevice) CloseAudioDevice = nullptr;
  // Frees what SDL keeps for the calling thread (its error text); SDL 2.0.16 and later.
  decltype(&SDL_TLSCleanup) TLSCleanup = nullptr;
};

// Loads SDL2 and sets it up quiet and without signal handlers; false where SDL2 is missing.
// The library stays loaded for the rest of the run.
bool LoadSdlAudio(SdlAudio& audio);
