#include "platform/posix/sdl_audio.hpp"

#include <dlfcn.h>

namespace {

template <typename Function>
bool Find(void* library, const char* name, Function& function) {
  function = reinterpret_cast<Function>(dlsym(library, name));
  return function != nullptr;
}

// ALSA reports through this hook; its default writes to standard error.
using AlsaErrorHandler = void (*)(const char* file, int line, const char* function, int error,
                                  const char* format, ...);
void IgnoreAlsaError(const char*, int, const char*, int, const char*, ...) {}

void QuietAlsa() {
  void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
  if (alsa == nullptr) return;
  int (*setHandler)(AlsaErrorHandler) = nullptr;
  if (Find(alsa, "snd_lib_error_set_handler", setHandler)) setHandler(IgnoreAlsaError);
}

void SDLCALL IgnoreSdlLog(void*, int, SDL_LogPriority, const char*) {}

}  // namespace

bool LoadSdlAudio(SdlAudio& audio) {
  void* sdl = dlopen("libSDL2-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
  if (sdl == nullptr) return false;
  const bool found = Find(sdl, "SDL_SetHintWithPriority", audio.SetHintWithPriority) &&
                     Find(sdl, "SDL_LogSetOutputFunction", audio.LogSetOutputFunction) &&
                     Find(sdl, "SDL_InitSubSystem", audio.InitSubSystem) &&
                     Find(sdl, "SDL_QuitSubSystem", audio.QuitSubSystem) &&
                     Find(sdl, "SDL_Quit", audio.Quit) &&
                     Find(sdl, "SDL_OpenAudioDevice", audio.OpenAudioDevice) &&
                     Find(sdl, "SDL_PauseAudioDevice", audio.PauseAudioDevice) &&
                     Find(sdl, "SDL_LockAudioDevice", audio.LockAudioDevice) &&
                     Find(sdl, "SDL_UnlockAudioDevice", audio.UnlockAudioDevice) &&
                     Find(sdl, "SDL_CloseAudioDevice", audio.CloseAudioDevice);
  if (!found) return false;
  Find(sdl, "SDL_TLSCleanup", audio.TLSCleanup);
  QuietAlsa();
  audio.LogSetOutputFunction(IgnoreSdlLog, nullptr);
  audio.SetHintWithPriority(SDL_HINT_NO_SIGNAL_HANDLERS, "1", SDL_HINT_OVERRIDE);
  audio.SetHintWithPriority(SDL_HINT_AUDIO_DEVICE_APP_NAME, "Crisis", SDL_HINT_DEFAULT);
  return true;
}
