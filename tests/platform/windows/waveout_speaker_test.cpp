#include "platform/windows/waveout_speaker.hpp"

#include <windows.h>
// After windows.h, whose types it uses.
#include <mmsystem.h>

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace {

TEST(WaveOutSpeaker, FloatSamplesBecomeClipped16BitPcm) {
  const std::array<float, 7> samples = {0.0F, 0.25F, -0.25F, 1.0F, -1.0F, 1.5F, -7.0F};
  std::array<std::int16_t, 7> pcm{};
  PcmFromFloat(samples, pcm);
  EXPECT_EQ(pcm, (std::array<std::int16_t, 7>{0, 8192, -8192, 32767, -32767, 32767, -32767}));
}

TEST(WaveOutSpeaker, WithoutADeviceTheSpeakerIsSilent) {
  if (waveOutGetNumDevs() != 0) GTEST_SKIP() << "this system has a wave output device";
  auto speaker = OpenWaveOutSpeaker();
  EXPECT_NE(dynamic_cast<SilentSpeaker*>(speaker.get()), nullptr);
}

// Whether or not a device opens, tones are only queued, and the shut-down closes the device.
TEST(WaveOutSpeaker, ItShutsDownWithOrWithoutADevice) {
  WaveOutSpeaker speaker;
  const bool plays = speaker.WaitUntilPlaying(std::chrono::seconds(2));
  EXPECT_EQ(plays, waveOutGetNumDevs() != 0);
  speaker.ToneOn(300);
  speaker.ToneOff();
  speaker.Idle();
  speaker.Shutdown();
  EXPECT_TRUE(speaker.WaitUntilClosed(std::chrono::milliseconds(0)));
  speaker.ToneOn(300);  // after the end: ignored
}

}  // namespace
