#include "platform/sound/tone_renderer.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "platform/sound/sound_samples.hpp"

namespace {

constexpr int kRate = 48000;
const SoundClock::time_point kStart = SoundClock::time_point{} + std::chrono::hours(1);

SoundClock::time_point AtMs(double ms) {
  return kStart +
         std::chrono::round<SoundClock::duration>(std::chrono::duration<double, std::milli>(ms));
}

// An event as the game makes it: at a time, queued then (or later, when the game thread was
// held up between taking the time and queueing).
struct Change {
  double AtMs;
  int Hertz;
  double QueuedAtMs = -1;  // -1: at once
};

// A simulated audio device: callbacks of a fixed size at the times of its sample clock, the
// first at kStart; it may stall once (every callback from StallAt on comes StallMs later) and
// its callbacks may jitter. It may rest once (no callback for RestMs before RestAt, the
// renderer told it resumes), and then refill: the buffer after RestAt comes at once with it.
struct Device {
  int Buffer = 512;
  double LagBuffers = 2;
  int StallAt = -1;
  double StallMs = 0;
  double JitterMs = 0;   // every callback late by up to this, in a fixed pattern
  double ClockRate = 1;  // the device's sample clock against the game's: 1.03 is 3 % fast
  int RestAt = -1;
  double RestMs = 0;
  bool Refills = false;
  std::size_t QueueRefusals = 0;
};

SoundClock::duration LagOf(const Device& device) {
  return std::chrono::round<SoundClock::duration>(
      std::chrono::duration<double>(device.LagBuffers * device.Buffer / kRate));
}

// Plays the changes through a renderer for the length and returns the samples.
std::vector<float> Play(const std::vector<Change>& changes, Device& device, double lengthMs) {
  ToneQueue queue;
  ToneRenderer renderer(queue, kRate, LagOf(device));
  const auto buffers = static_cast<int>(lengthMs / 1000 * kRate / device.Buffer) + 1;
  std::vector<float> samples(static_cast<std::size_t>(buffers * device.Buffer));
  std::size_t next = 0;
  for (int buffer = 0; buffer < buffers; ++buffer) {
    double nowMs = 1000.0 * buffer * device.Buffer / kRate / device.ClockRate;
    nowMs += device.JitterMs * ((buffer * 7919) % 13) / 12.0;
    if (device.StallAt >= 0 && buffer >= device.StallAt) nowMs += device.StallMs;
    if (device.RestAt >= 0 && buffer >= device.RestAt) {
      nowMs += device.RestMs;
      if (device.Refills && buffer > device.RestAt) nowMs -= 1000.0 * device.Buffer / kRate;
    }
    if (buffer == device.RestAt) renderer.Resume();
    for (; next < changes.size(); ++next) {
      const Change& change = changes[next];
      if ((change.QueuedAtMs < 0 ? change.AtMs : change.QueuedAtMs) > nowMs) break;
      if (!queue.Push({AtMs(change.AtMs), change.Hertz})) ++device.QueueRefusals;
    }
    renderer.Render(std::span<float>(samples).subspan(
                        static_cast<std::size_t>(buffer) * static_cast<std::size_t>(device.Buffer),
                        static_cast<std::size_t>(device.Buffer)),
                    AtMs(nowMs));
  }
  return samples;
}

// The sample at which a change at the time plays when nothing is late.
long SampleOf(double ms, const Device& device) {
  return std::lround((ms / 1000 + device.LagBuffers * device.Buffer / kRate) * kRate);
}

long Samples(double ms) {
  return std::lround(ms / 1000 * kRate);
}

std::vector<Burst> BurstsIn(const std::vector<float>& samples) {
  return ::BurstsIn(samples, kRate);
}

// Tones on for onMs and off for offMs, count times from firstMs.
std::vector<Change> Rhythm(int count, double onMs, double offMs, double firstMs = 100,
                           int hertz = 300) {
  std::vector<Change> changes;
  for (int i = 0; i < count; ++i) {
    const double start = firstMs + i * (onMs + offMs);
    changes.push_back({start, hertz});
    changes.push_back({start + onMs, 0});
  }
  return changes;
}

// Sample positions are whole numbers; EXPECT_NEAR would take them as doubles.
::testing::AssertionResult Within(long actual, long expected, long tolerance) {
  if (std::labs(actual - expected) <= tolerance) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << actual << " is not within " << tolerance << " of " << expected;
}

int FadeSamples() {
  ToneQueue queue;
  return ToneRenderer(queue, kRate, {}).FadeSamples();
}

// Each tone sounds from its start's sample to its end's sample and the fade after it, within
// two samples. Callbacks that jitter may move the stream by up to the jitter, slowly, so a
// tone's length changes by a small share of it at most.
void ExpectBurstsAsScheduled(const std::vector<float>& samples, const std::vector<Change>& changes,
                             const Device& device) {
  const auto bursts = BurstsIn(samples);
  ASSERT_EQ(bursts.size(), changes.size() / 2);
  const long drift = std::lround(device.JitterMs / 1000 * kRate);
  for (std::size_t i = 0; i < bursts.size(); ++i) {
    SCOPED_TRACE(Describe(bursts[i]));
    const long start = SampleOf(changes[2 * i].AtMs, device);
    const long end = SampleOf(changes[2 * i + 1].AtMs, device) + FadeSamples() - 1;
    EXPECT_TRUE(Within(bursts[i].Start, start, 2 + drift));
    EXPECT_TRUE(Within(bursts[i].End - bursts[i].Start, end - start, 2 + drift / 16));
    const int hertz = changes[2 * i].Hertz;
    if (end - start >= 3 * kRate / hertz) {
      EXPECT_NEAR(bursts[i].Hertz, hertz, hertz * 0.02);
    }
  }
}

struct TimingCase {
  const char* Name = "";
  Device Setup;
};

TEST(ToneRenderer, EveryToneSoundsAtItsSamplesWhateverTheBuffers) {
  const TimingCase cases[] = {
      {"buffers of 512 samples", {.Buffer = 512}},
      {"buffers of 480 samples", {.Buffer = 480}},
      {"small buffers", {.Buffer = 64}},
      {"large buffers", {.Buffer = 4096}},
      {"buffers that are not a whole number of nanoseconds", {.Buffer = 441}},
      // The stream follows the callbacks only slowly, so their jitter barely moves a tone.
      {"callbacks that jitter by up to 2 ms", {.Buffer = 512, .LagBuffers = 2.5, .JitterMs = 2}},
  };
  // The briefing's rhythm: 30 ms of tone and 30 ms of silence a character.
  const auto changes = Rhythm(20, 30, 30);
  for (const auto& timing : cases) {
    SCOPED_TRACE(timing.Name);
    Device device = timing.Setup;
    ExpectBurstsAsScheduled(Play(changes, device, 1500), changes, device);
  }
}

TEST(ToneRenderer, ShortTonesAndGapsStaySeparate) {
  struct Case {
    double OnMs;
    double OffMs;
    int Hertz;
  };
  for (const Case rhythm :
       {Case{5, 5, 300}, Case{2, 3, 1000}, Case{30, 30, 440}, Case{1000, 10, 300}}) {
    SCOPED_TRACE(std::to_string(rhythm.OnMs) + " ms on, " + std::to_string(rhythm.OffMs) +
                 " ms off");
    const auto changes = Rhythm(7, rhythm.OnMs, rhythm.OffMs, 100, rhythm.Hertz);
    Device device;
    ExpectBurstsAsScheduled(Play(changes, device, 100 + 7 * (rhythm.OnMs + rhythm.OffMs) + 100),
                            changes, device);
  }
}

TEST(ToneRenderer, EdgesFadeOverAMillisecondAndTheWaveIsSquare) {
  Device device;
  const auto samples = Play({{100, 300}, {160, 0}}, device, 300);
  const long start = SampleOf(100, device);
  const long end = SampleOf(160, device);
  const int fade = FadeSamples();
  EXPECT_EQ(fade, 48);
  const auto level = [&](long i) { return std::fabs(samples[static_cast<std::size_t>(i)]); };
  EXPECT_EQ(level(start - 1), 0.0f);
  EXPECT_LE(level(start), ToneRenderer::Volume / static_cast<float>(fade) * 1.01f);
  for (long i = start + 1; i < start + fade; ++i) EXPECT_GT(level(i), level(i - 1)) << i;
  for (long i = start + fade; i < end; ++i) ASSERT_EQ(level(i), ToneRenderer::Volume) << i;
  for (long i = end + 1; i < end + fade - 1; ++i) EXPECT_LT(level(i), level(i - 1)) << i;
  EXPECT_EQ(level(end + fade - 1), 0.0f);
  // Half a period high, half low: 160 samples a period at 300 Hz.
  for (long i = start + fade; i < start + fade + 160; ++i) {
    EXPECT_EQ(samples[static_cast<std::size_t>(i)] > 0, (i - start) % 160 < 80) << i;
  }
}

TEST(ToneRenderer, LateCallbacksAndLateEventsShiftTonesButKeepTheirLengths) {
  struct Case {
    const char* Name;
    Device Setup;
    std::vector<Change> Changes;
  };
  auto heldUp = Rhythm(20, 30, 30);
  // A tone's start queued 40 ms after its time, beyond the lag; a tone's end 8 ms after, within
  // the lag less a buffer, which makes no difference.
  heldUp[10].QueuedAtMs = heldUp[10].AtMs + 40;
  heldUp[13].QueuedAtMs = heldUp[13].AtMs + 8;
  const Case cases[] = {
      {"a device that stalls for 15 ms", {.StallAt = 50, .StallMs = 15}, Rhythm(20, 30, 30)},
      {"a device that stalls for 25 ms", {.StallAt = 50, .StallMs = 25}, Rhythm(20, 30, 30)},
      {"a device that stalls for 60 ms", {.StallAt = 50, .StallMs = 60}, Rhythm(20, 30, 30)},
      {"events queued late", {}, heldUp},
  };
  for (const auto& lateCase : cases) {
    SCOPED_TRACE(lateCase.Name);
    Device device = lateCase.Setup;
    const auto bursts = BurstsIn(Play(lateCase.Changes, device, 1500));
    ASSERT_EQ(bursts.size(), 20U);
    for (std::size_t i = 0; i < bursts.size(); ++i) {
      SCOPED_TRACE(Describe(bursts[i]));
      // A stall puts the device's clock behind by its length: later tones come earlier in
      // the stream. Late tones come later, by less than a tone and its gap.
      const long start = SampleOf(lateCase.Changes[2 * i].AtMs, device);
      EXPECT_GE(bursts[i].Start, start - Samples(device.StallMs) - 2);
      EXPECT_LE(bursts[i].Start, start + Samples(60) + 2);
      EXPECT_TRUE(Within(bursts[i].End - bursts[i].Start, Samples(30) + FadeSamples() - 1, 2));
      if (i > 0) {
        EXPECT_GE(bursts[i].Start - bursts[i - 1].End, FadeSamples());
      }
      EXPECT_NEAR(bursts[i].Hertz, 300, 6);
    }
  }
}

TEST(ToneRenderer, ADeviceClockThatRunsFastOrSlowKeepsEveryToneWhole) {
  // The stream follows the game's clock; the gaps take up the difference, never the tones.
  for (const double rate : {1.06, 1.0005, 0.9995, 0.96}) {
    SCOPED_TRACE("device clock at " + std::to_string(rate));
    Device device{.JitterMs = 1, .ClockRate = rate};
    const auto bursts = BurstsIn(Play(Rhythm(40, 30, 30), device, 2700));
    ASSERT_EQ(bursts.size(), 40U);
    for (std::size_t i = 0; i < bursts.size(); ++i) {
      SCOPED_TRACE(Describe(bursts[i]));
      EXPECT_TRUE(Within(bursts[i].End - bursts[i].Start, Samples(30) + FadeSamples() - 1, 2));
      EXPECT_NEAR(bursts[i].Hertz, 300, 6);
      if (i > 0) {
        EXPECT_GE(bursts[i].Start - bursts[i - 1].End, FadeSamples());
      }
    }
  }
}

TEST(ToneRenderer, EventsFarTooLateAreAppliedUnheard) {
  // The device stalls for two seconds while the game types on; the tones of the stall are
  // not played back afterwards, and the tone after it sounds on time.
  Device device{.StallAt = 20, .StallMs = 2000};
  auto changes = Rhythm(30, 30, 30, 100);
  changes.push_back({2600, 300});
  changes.push_back({2630, 0});
  const auto samples = Play(changes, device, 3000);
  const auto bursts = BurstsIn(samples);
  ASSERT_FALSE(bursts.empty());
  // Before the stall: the tones that were due; after it, within the lateness limit, at most
  // the last two tones of the stall, then the tone at 2600 ms exactly, on the device's clock
  // that now runs two seconds behind.
  EXPECT_LE(bursts.size(), 2U + 2U + 1U);
  const Burst& last = bursts.back();
  EXPECT_TRUE(Within(last.Start, SampleOf(600, device), 2));
  EXPECT_TRUE(Within(last.End, SampleOf(630, device) + FadeSamples() - 1, 2));
}

TEST(ToneRenderer, AfterARestTheStreamStartsAfreshAtTheClock) {
  // The device rests from buffer 50 on, quiet, until a tone is queued; the callback comes
  // WakeMs after it. The stream goes on from the sample where it stopped, the clock's lag
  // after the callback, or after the second callback of a device that refills two buffers
  // at once: every tone keeps its time from there, and its length.
  struct Case {
    const char* Name = "";
    double RestMs = 0;
    double WakeMs = 0;
    bool Refills = false;
  };
  const Case cases[] = {
      {"a rest of a second", 1000, 0.1},
      {"a rest of ten minutes", 600000, 0.1},
      {"a rest shorter than the stream would jump for", 15, 0.1},
      {"a callback that comes later than the lag", 1000, 40},
      {"a device that refills two buffers at once", 1000, 0.1, true},
  };
  const auto before = Rhythm(5, 30, 30, 100);
  for (const auto& rest : cases) {
    SCOPED_TRACE(rest.Name);
    Device device{.RestAt = 50, .RestMs = rest.RestMs, .Refills = rest.Refills};
    const long stopped = 50L * device.Buffer;
    const double resumedMs = 1000.0 * 50 * device.Buffer / kRate + rest.RestMs;
    auto changes = before;
    const auto after = Rhythm(5, 30, 30, resumedMs - rest.WakeMs);
    changes.insert(changes.end(), after.begin(), after.end());
    const auto bursts = BurstsIn(Play(changes, device, 1500));
    ASSERT_EQ(bursts.size(), 10U);
    const long anchor = stopped + (rest.Refills ? device.Buffer : 0);
    const double lagMs = 1000.0 * device.LagBuffers * device.Buffer / kRate;
    for (std::size_t i = 0; i < bursts.size(); ++i) {
      SCOPED_TRACE(Describe(bursts[i]));
      const Change& start = changes[2 * i];
      const long expected =
          i < 5 ? SampleOf(start.AtMs, device)
                : std::max(stopped, anchor + Samples(start.AtMs - resumedMs + lagMs));
      EXPECT_TRUE(Within(bursts[i].Start, expected, 2));
      EXPECT_TRUE(Within(bursts[i].End - bursts[i].Start, Samples(30) + FadeSamples() - 1, 2));
    }
  }
}

TEST(ToneRenderer, RepeatedAndUnmatchedChangesAreHarmless) {
  struct Case {
    const char* Name;
    std::vector<Change> Changes;
    double EndMs;  // 0: no sound at all
  };
  const Case cases[] = {
      {"a tone off without a tone on", {{100, 0}, {150, 0}}, 0},
      {"a tone on twice sounds as one tone", {{100, 300}, {115, 300}, {130, 0}}, 130},
      {"a new frequency while sounding goes on without a gap",
       {{100, 300}, {150, 600}, {200, 0}},
       200},
      {"a second tone off changes nothing", {{100, 300}, {130, 0}, {140, 0}}, 130},
  };
  for (const auto& changeCase : cases) {
    SCOPED_TRACE(changeCase.Name);
    Device device;
    const auto bursts = BurstsIn(Play(changeCase.Changes, device, 400));
    if (changeCase.EndMs == 0) {
      EXPECT_TRUE(bursts.empty());
      continue;
    }
    ASSERT_EQ(bursts.size(), 1U);
    EXPECT_TRUE(Within(bursts[0].Start, SampleOf(100, device), 2));
    EXPECT_TRUE(Within(bursts[0].End, SampleOf(changeCase.EndMs, device) + FadeSamples() - 1, 2));
  }
}

// The distances between the rising edges of the wave from one sample to another.
std::vector<long> RisingEdgeGaps(const std::vector<float>& samples, long from, long to) {
  std::vector<long> gaps;
  long previous = -1;
  for (long i = from; i < to; ++i) {
    const auto at = static_cast<std::size_t>(i);
    if (!(samples[at - 1] < 0 && samples[at] > 0)) continue;
    if (previous >= 0) gaps.push_back(i - previous);
    previous = i;
  }
  return gaps;
}

TEST(ToneRenderer, TheWaveRunsOnThroughARepeatedToneOnAndChangesPitchAtOnce) {
  Device device;
  // 160 samples a period at 300 Hz, 80 at 600 Hz; the second tone on comes mid-period.
  const auto samples = Play({{100, 300}, {117.3, 300}, {150, 600}, {200, 0}}, device, 300);
  const auto at300 = RisingEdgeGaps(samples, SampleOf(100, device), SampleOf(150, device));
  ASSERT_GE(at300.size(), 8U);
  for (const long gap : at300) EXPECT_EQ(gap, 160);
  const auto at600 = RisingEdgeGaps(samples, SampleOf(150, device) + 80, SampleOf(200, device));
  ASSERT_GE(at600.size(), 8U);
  for (const long gap : at600) EXPECT_EQ(gap, 80);
}

TEST(ToneRenderer, AStalledDeviceWithAFullQueueEndsSilent) {
  // The device takes no buffer for 20 s while the game types 300 characters; then it runs.
  Device device{.StallAt = 1, .StallMs = 20000};
  auto changes = Rhythm(300, 30, 30, 20);
  changes.insert(changes.begin(), Change{10, 0});
  const auto samples = Play(changes, device, 400);
  EXPECT_GT(device.QueueRefusals, 0U);
  EXPECT_EQ(samples.back(), 0.0f);
  const auto bursts = BurstsIn(samples);
  for (const auto& burst : bursts)
    EXPECT_LT(burst.End - burst.Start, Samples(31)) << Describe(burst);
}

}  // namespace
