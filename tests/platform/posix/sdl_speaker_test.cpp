// The speaker through SDL2's real audio path, with SDL's disk driver as the device: the
// samples the callback renders land in a file that the test reads back.

#include <gtest/gtest.h>

#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "platform/posix/sound_environment.hpp"
#include "platform/sound/sound_samples.hpp"
#include "support/sanitizer_threads.hpp"

#if CRISIS_SOUND_SDL
#include "platform/posix/sdl_speaker.hpp"
#endif

namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

#if CRISIS_SOUND_SDL

constexpr int kRate = 48000;

// Tones of 30 ms and gaps of 30 ms, the briefing's rhythm, on chained deadlines as the
// terminal keeps them; each tone's length in samples, as the clock took it.
std::vector<long> PlayTones(SdlSpeaker& speaker, int count) {
  std::vector<long> lengths;
  auto deadline = std::chrono::steady_clock::now();
  for (int tone = 0; tone < count; ++tone) {
    const auto on = std::chrono::steady_clock::now();
    speaker.ToneOn(300);
    std::this_thread::sleep_until(deadline += milliseconds(30));
    const auto off = std::chrono::steady_clock::now();
    speaker.ToneOff();
    std::this_thread::sleep_until(deadline += milliseconds(30));
    lengths.push_back(static_cast<long>(std::chrono::nanoseconds(off - on).count()) * kRate /
                      1000000000L);
  }
  return lengths;
}

// A speaker playing on SDL's disk driver, with its standard error caught; Finish shuts it down
// and reads back the bursts of sound in the driver's file.
class DiskSpeakerTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(speaker_.WaitUntilPlaying(seconds(10))); }

  std::vector<Burst> Finish() {
    speaker_.Shutdown();
    EXPECT_TRUE(speaker_.WaitUntilClosed(seconds(10)));
    EXPECT_EQ(errors_.Text(), "");
    samples_ = ReadSamples(file_);
    return BurstsIn(samples_, kRate);
  }

  TemporaryFolder folder_;
  std::filesystem::path file_ = folder_.Path() / "sound.raw";
  ScopedEnvironment environment_{{"SDL_AUDIODRIVER", "disk"},
                                 {"SDL_DISKAUDIOFILE", file_.string()}};
  CaughtErrors errors_{folder_.Path() / "errors.txt"};
  SdlSpeaker speaker_{{.SampleRate = kRate, .BufferSamples = 480}};
  std::vector<float> samples_;  // what the device played, once finished
};

TEST_F(DiskSpeakerTest, TwentyTonesReachTheDeviceAsTwentyBurstsOf300Hertz) {
  PlayTones(speaker_, 20);
  const auto bursts = Finish();
  ASSERT_EQ(bursts.size(), 20U);
  for (const auto& burst : bursts) {
    SCOPED_TRACE(Describe(burst));
    EXPECT_NEAR(burst.Hertz, 300, 6);
  }
}

TEST_F(DiskSpeakerTest, AQuietDeviceRestsAndTheNextToneWakesItWhole) {
  // A resting device takes no buffers, so the disk driver writes nothing while it rests; the
  // file holds every burst, whole, the first after the rest too.
  auto lengths = PlayTones(speaker_, 10);
  ASSERT_TRUE(speaker_.WaitUntilResting(seconds(10)));
  const auto after = PlayTones(speaker_, 10);
  lengths.insert(lengths.end(), after.begin(), after.end());
  ASSERT_TRUE(speaker_.WaitUntilResting(seconds(10)));
  const auto bursts = Finish();  // from a rest
  ASSERT_EQ(bursts.size(), 20U);
  // A tone sounds for as long as it was on, and its fade of 1 ms. The margin is half a buffer:
  // a burst cut by the wake-up would lose a buffer or more, while this thread may be held up
  // for a millisecond or two between reading the clock and the speaker reading it (the
  // sanitizers on a loaded machine); exact lengths are the renderer's tests and a benchmark.
  constexpr long kFade = kRate / 1000;
  constexpr double kMargin = 480 / 2.0;
  for (std::size_t i = 0; i < bursts.size(); ++i) {
    SCOPED_TRACE(Describe(bursts[i]));
    EXPECT_NEAR(bursts[i].Hertz, 300, 6);
    EXPECT_NEAR(static_cast<double>(bursts[i].End - bursts[i].Start),
                static_cast<double>(lengths[i] + kFade), kMargin);
  }
}

TEST_F(DiskSpeakerTest, TheDeviceRestsOnlyAfterItHasBeenQuietForAWhile) {
  // Through the briefing's pauses of half a second the device plays on; once the rest comes,
  // the disk driver's file stops growing.
  PlayTones(speaker_, 1);
  std::this_thread::sleep_for(milliseconds(300));
  EXPECT_FALSE(speaker_.WaitUntilResting(milliseconds(0)));
  ASSERT_TRUE(speaker_.WaitUntilResting(seconds(10)));
  const auto size = std::filesystem::file_size(file_);
  std::this_thread::sleep_for(milliseconds(200));
  EXPECT_EQ(std::filesystem::file_size(file_), size);
  EXPECT_EQ(Finish().size(), 1U);
}

TEST_F(DiskSpeakerTest, WhileTheGameWaitsForAKeyTheDeviceRestsAsSoonAsItsSoundHasPlayed) {
  PlayTones(speaker_, 3);
  speaker_.Idle();
  ASSERT_TRUE(speaker_.WaitUntilResting(seconds(10)));
  PlayTones(speaker_, 3);  // the next tones wake it whole
  speaker_.Idle();
  ASSERT_TRUE(speaker_.WaitUntilResting(seconds(10)));
  const auto bursts = Finish();
  ASSERT_EQ(bursts.size(), 6U);
  // A few buffers of silence after the last tone, where a device left to itself plays on for
  // more than half a second.
  EXPECT_LT(static_cast<double>(samples_.size()) - static_cast<double>(bursts.back().End),
            0.2 * kRate);
}

// The signals a thread of this process blocks, from the kernel's report on it.
unsigned long long BlockedSignals(const std::filesystem::path& task) {
  std::ifstream status(task / "status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("SigBlk:", 0) == 0) return std::stoull(line.substr(7), nullptr, 16);
  }
  return 0;
}

TEST(SdlSpeaker, TheSoundsThreadsLeaveTheGamesSignalsToIt) {
  TemporaryFolder folder;
  const ScopedEnvironment environment(
      {{"SDL_AUDIODRIVER", "disk"}, {"SDL_DISKAUDIOFILE", (folder.Path() / "sound.raw").string()}});
  SdlSpeaker speaker;
  ASSERT_TRUE(speaker.WaitUntilPlaying(seconds(10)));
  // A thread just made starts with every signal blocked until it first runs (the C library's
  // own start), and SDL does not wait for its audio thread to run: the device is looked at
  // once that thread has rendered and rested, in the callback.
  speaker.Idle();
  ASSERT_TRUE(speaker.WaitUntilResting(seconds(10)));
  const auto bit = [](int signal) { return 1ULL << (signal - 1); };
  int others = 0;
  int sanitizerThreads = SanitizerThreads;
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    if (task.path().filename() == std::to_string(gettid())) continue;
    SCOPED_TRACE("thread " + task.path().filename().string());
    const auto blocked = BlockedSignals(task.path());
    if (sanitizerThreads > 0 && (blocked & bit(SIGSEGV)) != 0) {
      --sanitizerThreads;
      continue;
    }
    ++others;
    for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGTSTP, SIGCONT, SIGWINCH}) {
      EXPECT_NE(blocked & bit(signal), 0U) << strsignal(signal);
    }
    EXPECT_EQ(blocked & bit(SIGSEGV), 0U);
  }
  EXPECT_GE(others, 2);  // the start-up thread and SDL's audio thread
  // The game's own thread is left as it was.
  sigset_t mine;
  pthread_sigmask(SIG_BLOCK, nullptr, &mine);
  EXPECT_EQ(sigismember(&mine, SIGINT), 0);
}

TEST(SdlSpeaker, TheGamesSettingsPlayOnSdlsDummyDriver) {
  // The dummy driver keeps a buffer of the game's size as it is; the sanitizer pass would see
  // the callback write past one it had changed.
  const ScopedEnvironment environment({{"SDL_AUDIODRIVER", "dummy"}});
  SdlSpeaker speaker;
  ASSERT_TRUE(speaker.WaitUntilPlaying(seconds(10)));
  auto deadline = std::chrono::steady_clock::now();
  for (int tone = 0; tone < 3; ++tone) {
    speaker.ToneOn(300);
    std::this_thread::sleep_until(deadline += milliseconds(30));
    speaker.ToneOff();
    std::this_thread::sleep_until(deadline += milliseconds(30));
  }
  speaker.Shutdown();
  EXPECT_TRUE(speaker.WaitUntilClosed(seconds(10)));
}

TEST(SdlSpeaker, WithoutADeviceTheSpeakerIsSilentAndShutsDownAtOnce) {
  TemporaryFolder folder;
  const ScopedEnvironment environment({{"SDL_AUDIODRIVER", "nosuch"}});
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

#elif defined(CRISIS_SOUND_SDL)

TEST(SdlSpeaker, TwentyTonesReachTheDeviceAsTwentyBurstsOf300Hertz) {
  FAIL() << "built without SDL2's headers: run tools/install-deps, which unpacks them";
}

#else

TEST(SdlSpeaker, TwentyTonesReachTheDeviceAsTwentyBurstsOf300Hertz) {
  GTEST_SKIP() << "built with CRISIS_SOUND=OFF: the speaker is silent";
}

#endif

}  // namespace
