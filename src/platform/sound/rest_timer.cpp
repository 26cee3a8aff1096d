/*
 * Moves the start of the quiet while forward, never back.
 */
#include "platform/sound/rest_timer.hpp"

#include <algorithm>

void RestTimer::Heard(SoundClock::time_point at) {
  heard_ = std::max(heard_, at);
}
