#include "platform/posix/sdl_speaker.hpp"

#include <pthread.h>

#include <atomic>
#include <condition_variable>
#include <csignal>
#include <mutex>
#include <optional>
#include <span>
#include <system_error>
#include <thread>

#include "platform/posix/sdl_audio.hpp"
#include "platform/sound/tone_queue.hpp"
#include "platform/sound/tone_renderer.hpp"

// Lives as long as the longest of the speaker and the start-up thread: a thread held up in SDL
// at the end of the run keeps it, so the audio callback never sees it freed.
struct SoundLine : ToneLine {
  explicit SoundLine(SoundSettings settings) : Settings(settings) {}

  SoundSettings Settings;
  // Moves on with every tone change queued and with the stop: a resting callback waits for it.
  std::atomic<unsigned> Changes{0};
  // The callback's own: the clock's time when it last rendered sound, or woke from a rest.
  SoundClock::time_point HeardAt{};
  std::atomic<unsigned long> Buffers{0};  // rendered so far
  std::atomic<bool> Resting{false};
  std::atomic<bool> Quiet{true};
  std::mutex Mutex;  // StopRequested is set under it
  std::condition_variable Changed;
  bool Closed = false;  // under Mutex
};

namespace {

using std::chrono::milliseconds;

// The device rests once nothing has sounded for this long, or as soon as the sound has played
// while the game waits for a key: longer than the briefing's pauses between its typed lines, so
// it plays through them.
constexpr milliseconds kRestAfter{600};
// The longest the queued sound may take to play out at the end.
constexpr milliseconds kDrainWait{100};
// The game's own start comes first: loading SDL maps some sixty libraries into the process,
// which holds up the game's first screen by a millisecond or more if it runs alongside.
constexpr milliseconds kStartAfter{200};

// Rests in the callback until a tone change is queued or the stop comes: SDL's audio thread
// waits for the callback, so the device, and the game waiting at a prompt with it, use no
// processor time (a paused device would not do: SDL's thread still wakes for every buffer, to
// play silence). The buffer is then rendered afresh at the clock.
void RestUntilChanged(SoundLine& line, std::span<float> samples, unsigned seen) {
  line.Resting.store(true, std::memory_order_release);
  line.Changes.wait(seen, std::memory_order_acquire);
  line.Resting.store(false, std::memory_order_release);
  line.HeardAt = SoundClock::now();
  line.Renderer->Resume();
  line.Renderer->Render(samples, line.HeardAt);
}

void SDLCALL FillBuffer(void* userdata, Uint8* stream, int length) {
  auto& line = *static_cast<SoundLine*>(userdata);
  const std::span<float> samples(reinterpret_cast<float*>(stream),
                                 static_cast<std::size_t>(length) / sizeof(float));
  // Read before the queue and the stop are: whatever comes after it ends the rest below.
  const unsigned seen = line.Changes.load(std::memory_order_acquire);
  const SoundClock::time_point now = SoundClock::now();
  line.Renderer->Render(samples, now);
  if (!line.Renderer->Quiet()) {
    line.HeardAt = now;
  } else if ((line.Idle.load(std::memory_order_relaxed) || now - line.HeardAt >= kRestAfter) &&
             !line.StopRequested.load(std::memory_order_acquire)) {
    RestUntilChanged(line, samples, seen);
  }
  line.Quiet.store(line.Renderer->Quiet(), std::memory_order_relaxed);
  line.Buffers.fetch_add(1, std::memory_order_release);
}

// The signals the game handles, and every other that does not report a fault: the sound's
// threads block them, so they reach the game's thread. Faults must still reach the crash
// handler from wherever they occur.
sigset_t GameSignals() {
  sigset_t signals;
  sigfillset(&signals);
  for (const int fault : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS}) {
    sigdelset(&signals, fault);
  }
  return signals;
}

// Waits until the time unless a stop comes first; true when it came.
bool StopRequestedBefore(SoundLine& line, SoundClock::time_point until) {
  std::unique_lock lock(line.Mutex);
  return line.Changed.wait_until(lock, until, [&] { return line.StopRequested.load(); });
}

void WaitForStop(SoundLine& line) {
  std::unique_lock lock(line.Mutex);
  line.Changed.wait(lock, [&] { return line.StopRequested.load(); });
}

void MarkClosed(SoundLine& line) {
  line.Playing = false;
  {
    const std::lock_guard lock(line.Mutex);
    line.Closed = true;
  }
  line.Changed.notify_all();
}

SDL_AudioDeviceID OpenDevice(const SdlAudio& sdl, SoundLine& line) {
  SDL_AudioSpec wanted{};
  wanted.freq = line.Settings.SampleRate;
  wanted.format = AUDIO_F32SYS;
  wanted.channels = 1;
  wanted.samples = static_cast<Uint16>(line.Settings.BufferSamples);
  wanted.callback = FillBuffer;
  wanted.userdata = &line;
  SDL_AudioSpec got{};
  const SDL_AudioDeviceID device = sdl.OpenAudioDevice(
      nullptr, 0, &wanted, &got, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_SAMPLES_CHANGE);
  if (device == 0 || got.freq <= 0) return device;
  // Two buffers behind the clock: every event of a buffer is queued before it is rendered.
  const auto lag = std::chrono::duration<double>(2.0 * got.samples / got.freq);
  line.Renderer.emplace(line.Queue, got.freq, std::chrono::round<SoundClock::duration>(lag));
  return device;  // opened paused: the callback starts with the renderer in place
}

// The queued sound plays out, waiting for two whole buffers rendered after the stop.
void Drain(SoundLine& line) {
  const auto start = line.Buffers.load(std::memory_order_acquire);
  const auto until = SoundClock::now() + kDrainWait;
  while (SoundClock::now() < until) {
    if (line.Buffers.load(std::memory_order_acquire) >= start + 2 &&
        line.Quiet.load(std::memory_order_relaxed)) {
      return;
    }
    std::this_thread::sleep_for(milliseconds(1));
  }
}

void PlayUntilStopped(const SdlAudio& sdl, SoundLine& line) {
  if (line.StopRequested) return;
  const SDL_AudioDeviceID device = OpenDevice(sdl, line);
  if (device == 0) return;
  if (line.Renderer) {
    line.HeardAt = SoundClock::now();  // a device that starts plays a while before it rests
    sdl.PauseAudioDevice(device, 0);
    line.Playing = true;
    WaitForStop(line);
    line.Playing = false;
    Drain(line);
  }
  sdl.CloseAudioDevice(device);
}

void RunSound(const std::shared_ptr<SoundLine>& line) {
  SdlAudio sdl;
  if (!StopRequestedBefore(*line, SoundClock::now() + kStartAfter) && LoadSdlAudio(sdl) &&
      !line->StopRequested) {
    if (sdl.InitSubSystem(SDL_INIT_AUDIO) == 0) {
      PlayUntilStopped(sdl, *line);
      sdl.QuitSubSystem(SDL_INIT_AUDIO);
    }
    sdl.Quit();
    if (sdl.TLSCleanup != nullptr) sdl.TLSCleanup();
  }
  MarkClosed(*line);
}

}  // namespace

SdlSpeaker::SdlSpeaker(SoundSettings settings) : line_(std::make_shared<SoundLine>(settings)) {
  // The start-up thread begins with the game's signals blocked, and so does every thread SDL
  // starts from it.
  const sigset_t blocked = GameSignals();
  sigset_t previous;
  pthread_sigmask(SIG_BLOCK, &blocked, &previous);
  try {
    std::thread(RunSound, line_).detach();
  } catch (const std::system_error&) {
    MarkClosed(*line_);  // no thread, no sound
  }
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
}

SdlSpeaker::~SdlSpeaker() {
  Shutdown();
}

ToneLine& SdlSpeaker::Line() {
  return *line_;
}

void SdlSpeaker::Wake() {
  line_->Changes.fetch_add(1, std::memory_order_release);
  line_->Changes.notify_one();
}

void SdlSpeaker::RequestStop() {
  {
    const std::lock_guard lock(line_->Mutex);
    line_->StopRequested = true;
  }
  line_->Changed.notify_all();
}

namespace {
bool WaitUntilSet(const std::atomic<bool>& flag, std::chrono::milliseconds timeout) {
  const auto until = SoundClock::now() + timeout;
  while (!flag.load(std::memory_order_acquire)) {
    if (SoundClock::now() >= until) return false;
    std::this_thread::sleep_for(milliseconds(1));
  }
  return true;
}
}  // namespace

bool SdlSpeaker::WaitUntilPlaying(std::chrono::milliseconds timeout) const {
  return WaitUntilSet(line_->Playing, timeout);
}

bool SdlSpeaker::WaitUntilResting(std::chrono::milliseconds timeout) const {
  return WaitUntilSet(line_->Resting, timeout);
}

bool SdlSpeaker::WaitUntilClosed(std::chrono::milliseconds timeout) const {
  std::unique_lock lock(line_->Mutex);
  return line_->Changed.wait_for(lock, timeout, [&] { return line_->Closed; });
}
