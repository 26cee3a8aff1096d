#include "console/sound/sdl_speaker.hpp"

#include <pthread.h>

#include <atomic>
#include <condition_variable>
#include <csignal>
#include <mutex>
#include <optional>
#include <span>
#include <system_error>
#include <thread>

#include "console/sound/sdl_audio.hpp"
#include "console/sound/tone_queue.hpp"
#include "console/sound/tone_renderer.hpp"

// Lives as long as the longest of the speaker and the start-up thread: a thread held up in SDL
// at the end of the run keeps it, so the audio callback never sees it freed.
struct SoundLine {
  explicit SoundLine(SoundSettings settings) : Settings(settings) {}

  ToneQueue Queue;
  std::optional<ToneRenderer> Renderer;  // made once the device's format is known
  std::mutex Mutex;
  std::condition_variable Changed;
  std::atomic<unsigned long> Buffers{0};  // rendered so far
  SoundSettings Settings;
  std::atomic<bool> Playing{false};
  std::atomic<bool> Quiet{true};
  bool StopRequested = false;  // under Mutex
  bool Closed = false;         // under Mutex
};

namespace {

using std::chrono::milliseconds;

// The longest the queued sound may take to play out at the end.
constexpr milliseconds kDrainWait{100};
// The game's own start comes first: loading SDL maps some sixty libraries into the process,
// which holds up the game's first screen by a millisecond or more if it runs alongside.
constexpr milliseconds kStartAfter{200};

void SDLCALL FillBuffer(void* userdata, Uint8* stream, int length) {
  auto& line = *static_cast<SoundLine*>(userdata);
  const std::span<float> samples(reinterpret_cast<float*>(stream),
                                 static_cast<std::size_t>(length) / sizeof(float));
  line.Renderer->Render(samples, SoundClock::now());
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

bool StopRequested(SoundLine& line) {
  const std::lock_guard lock(line.Mutex);
  return line.StopRequested;
}

// Waits for the time unless a stop comes first; true when it came.
bool StopRequestedWithin(SoundLine& line, milliseconds time) {
  std::unique_lock lock(line.Mutex);
  return line.Changed.wait_for(lock, time, [&] { return line.StopRequested; });
}

void WaitForStop(SoundLine& line) {
  std::unique_lock lock(line.Mutex);
  line.Changed.wait(lock, [&] { return line.StopRequested; });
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
  if (StopRequested(line)) return;
  const SDL_AudioDeviceID device = OpenDevice(sdl, line);
  if (device == 0) return;
  if (line.Renderer) {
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
  if (!StopRequestedWithin(*line, kStartAfter) && LoadSdlAudio(sdl) && !StopRequested(*line)) {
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

void SdlSpeaker::Queue(int hertz) {
  // Before the device plays, and once it stops, tones go unheard; so do those of a full queue.
  if (shutDown_ || !line_->Playing.load(std::memory_order_acquire)) return;
  if (line_->Queue.Push(ToneEvent{SoundClock::now(), hertz})) sounding_ = hertz > 0;
}

void SdlSpeaker::ToneOn(int hertz) {
  Queue(hertz > 0 ? hertz : 0);
}

void SdlSpeaker::ToneOff() {
  Queue(0);
}

void SdlSpeaker::Shutdown() {
  if (shutDown_) return;
  if (sounding_) ToneOff();
  shutDown_ = true;
  {
    const std::lock_guard lock(line_->Mutex);
    line_->StopRequested = true;
  }
  line_->Changed.notify_all();
  WaitUntilClosed(ShutdownWait);
}

bool SdlSpeaker::WaitUntilPlaying(std::chrono::milliseconds timeout) const {
  const auto until = SoundClock::now() + timeout;
  while (!line_->Playing.load(std::memory_order_acquire)) {
    if (SoundClock::now() >= until) return false;
    std::this_thread::sleep_for(milliseconds(1));
  }
  return true;
}

bool SdlSpeaker::WaitUntilClosed(std::chrono::milliseconds timeout) const {
  std::unique_lock lock(line_->Mutex);
  return line_->Changed.wait_for(lock, timeout, [&] { return line_->Closed; });
}
