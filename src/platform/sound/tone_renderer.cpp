#include "platform/sound/tone_renderer.hpp"

#include <algorithm>
#include <cmath>

namespace {
// The share of the distance to the clock that each buffer makes up: small enough that jitter
// of the callbacks does not move the sound, large enough to follow a drifting device clock.
constexpr int kFollowShare = 32;
}  // namespace

ToneRenderer::ToneRenderer(ToneQueue& queue, int sampleRate, SoundClock::duration lag)
    : queue_(queue),
      sampleRate_(std::max(sampleRate, 1000)),
      lag_(lag),
      fadeSamples_(std::max(1, static_cast<int>(SamplesIn(Fade)))) {}

std::int64_t ToneRenderer::SamplesIn(SoundClock::duration length) const {
  const auto nanoseconds = std::chrono::duration_cast<std::chrono::nanoseconds>(length).count();
  return std::llround(static_cast<double>(nanoseconds) * sampleRate_ / 1e9);
}

std::int64_t ToneRenderer::SampleAt(SoundClock::time_point at) const {
  return rendered_ + SamplesIn(at - bufferStart_);
}

void ToneRenderer::FollowClock(SoundClock::time_point now) {
  // The first buffer, and the first after a rest, start at the clock; so does a stream far
  // behind it (a device that stalled), and one running ahead of it by a quarter of the lag,
  // which would soon render moments whose events are not queued yet. Otherwise it is drawn
  // towards the clock a little each buffer, so the callbacks' jitter barely moves it.
  const SoundClock::duration behind = (now - lag_) - bufferStart_;
  const SoundClock::duration limit =
      std::max<SoundClock::duration>(lag_, std::chrono::milliseconds(20));
  if (!following_ || behind > limit || behind < -lag_ / 4) {
    bufferStart_ = now - lag_;
    following_ = true;
    return;
  }
  bufferStart_ += behind / kFollowShare;
}

std::int64_t ToneRenderer::Place(const ToneEvent& event, std::int64_t earliest) const {
  const std::int64_t nominal = std::max(SampleAt(event.At), earliest);
  // A sounding tone keeps its length to the sample, counted from where its start was placed,
  // however the stream moved meanwhile (a late callback, a device clock a little fast or
  // slow); a tone's start keeps the two fades of silence after the tone before it. So the
  // gaps between tones take up every shift. An event far too late is applied at once.
  std::int64_t kept = nominal;
  if (placedAny_ && sounding_) {
    kept = std::max(earliest, lastSample_ + SamplesIn(event.At - lastAt_));
  } else if (placedAny_) {
    kept = std::max(nominal, lastSample_ + 2 * std::int64_t{fadeSamples_});
  }
  if (kept - SampleAt(event.At) > SamplesIn(MaxLateness)) return nominal;
  return kept;
}

void ToneRenderer::Apply(const ToneEvent& event, std::int64_t sample) {
  placedAny_ = true;
  lastSample_ = sample;
  lastAt_ = event.At;
  if (event.Hertz <= 0) {
    sounding_ = false;
    return;
  }
  // A tone out of silence starts its wave afresh; one that is already sounding carries on.
  if (!sounding_ && fade_ == 0) phase_ = 0;
  sounding_ = true;
  hertz_ = event.Hertz;
}

void ToneRenderer::Synthesize(std::span<float> samples) {
  for (float& sample : samples) {
    if (sounding_) {
      fade_ = std::min(fade_ + 1, fadeSamples_);
    } else if (fade_ > 0) {
      --fade_;
    }
    if (fade_ == 0) {
      sample = 0.0f;
      continue;
    }
    const float level = 2 * phase_ < sampleRate_ ? Volume : -Volume;
    sample = level * static_cast<float>(fade_) / static_cast<float>(fadeSamples_);
    phase_ += hertz_;
    if (phase_ >= sampleRate_) phase_ %= sampleRate_;
  }
}

void ToneRenderer::Render(std::span<float> samples, SoundClock::time_point now) {
  FollowClock(now);
  const auto count = static_cast<std::int64_t>(samples.size());
  std::size_t done = 0;
  while (const ToneEvent* event = queue_.Front()) {
    const std::int64_t sample = Place(*event, rendered_ + static_cast<std::int64_t>(done));
    if (sample >= rendered_ + count) break;  // a later buffer's
    const auto at = static_cast<std::size_t>(sample - rendered_);
    Synthesize(samples.subspan(done, at - done));
    Apply(*event, sample);
    queue_.Pop();
    done = at;
  }
  Synthesize(samples.subspan(done));
  rendered_ += count;
  bufferStart_ += std::chrono::round<SoundClock::duration>(
      std::chrono::duration<double>(static_cast<double>(count) / sampleRate_));
}

bool ToneRenderer::Quiet() const {
  return !sounding_ && fade_ == 0 && queue_.Empty();
}
