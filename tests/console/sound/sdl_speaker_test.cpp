// The speaker through SDL2's real audio path, with SDL's disk driver as the device: the
// samples the callback renders land in a file that the test reads back.

#include <gtest/gtest.h>

#include <thread>

#include "console/sound/sound_environment.hpp"
#include "console/sound/sound_samples.hpp"

#if CRISIS_SOUND_SDL
#include "console/sound/sdl_speaker.hpp"
#endif

namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

#if CRISIS_SOUND_SDL

constexpr int kRate = 48000;

TEST(SdlSpeaker, TwentyTonesReachTheDeviceAsTwentyBurstsOf300Hertz) {
  TemporaryFolder folder;
  const auto file = folder.Path() / "sound.raw";
  const ScopedEnvironment environment(
      {{"SDL_AUDIODRIVER", "disk"}, {"SDL_DISKAUDIOFILE", file.string()}});
  CaughtErrors errors(folder.Path() / "errors.txt");
  {
    SdlSpeaker speaker({.SampleRate = kRate, .BufferSamples = 480});
    ASSERT_TRUE(speaker.WaitUntilPlaying(seconds(10)));
    // The briefing's rhythm, on chained deadlines as the terminal keeps them.
    auto deadline = std::chrono::steady_clock::now();
    for (int tone = 0; tone < 20; ++tone) {
      speaker.ToneOn(300);
      std::this_thread::sleep_until(deadline += milliseconds(30));
      speaker.ToneOff();
      std::this_thread::sleep_until(deadline += milliseconds(30));
    }
    speaker.Shutdown();
    ASSERT_TRUE(speaker.WaitUntilClosed(seconds(10)));
  }
  EXPECT_EQ(errors.Text(), "");
  const auto bursts = BurstsIn(ReadSamples(file), kRate);
  ASSERT_EQ(bursts.size(), 20U);
  for (const auto& burst : bursts) {
    SCOPED_TRACE(Describe(burst));
    EXPECT_NEAR(burst.Hertz, 300, 6);
  }
}

TEST(SdlSpeaker, WithoutADeviceTheSpeakerIsSilentAndShutsDownAtOnce) {
  TemporaryFolder folder;
  const ScopedEnvironment environment(
      {{"SDL_AUDIODRIVER", "nosuch"}, {"SDL_DISKAUDIOFILE", std::nullopt}});
  CaughtErrors errors(folder.Path() / "errors.txt");
  SdlSpeaker speaker;
  // The start-up gives up on its own; tones before and after go nowhere.
  speaker.ToneOn(300);
  EXPECT_TRUE(speaker.WaitUntilClosed(seconds(10)));
  EXPECT_FALSE(speaker.WaitUntilPlaying(milliseconds(0)));
  speaker.ToneOff();
  speaker.Shutdown();
  EXPECT_EQ(errors.Text(), "");
}

#else

TEST(SdlSpeaker, TwentyTonesReachTheDeviceAsTwentyBurstsOf300Hertz) {
  GTEST_SKIP() << "built without SDL2: the speaker is silent";
}

#endif

}  // namespace
