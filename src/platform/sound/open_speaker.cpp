#include "platform/sound/open_speaker.hpp"

#if CRISIS_SOUND_SDL
#include "platform/sound/sdl_speaker.hpp"
#endif

std::unique_ptr<Speaker> OpenSpeaker() {
#if CRISIS_SOUND_SDL
  return std::make_unique<SdlSpeaker>();
#else
  return std::make_unique<SilentSpeaker>();
#endif
}
