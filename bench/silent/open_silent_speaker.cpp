// The game as it would be built without sound, for measuring what the sound costs.

#include "platform/posix/open_speaker.hpp"

std::unique_ptr<Speaker> OpenSpeaker() {
  return std::make_unique<SilentSpeaker>();
}
