#include "platform/windows/waveout_speaker.hpp"

#include <windows.h>
// After windows.h, whose types it uses.
#include <mmsystem.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/sound/tone_queue.hpp"
#include "platform/sound/tone_renderer.hpp"

struct WaveLine : ToneLine {
  HANDLE Changed = CreateEventW(nullptr, FALSE, FALSE, nullptr);     // a tone change, or the stop
  HANDLE BufferDone = CreateEventW(nullptr, FALSE, FALSE, nullptr);  // set by waveOut
  std::atomic<bool> Closed{false};
};

namespace {

using std::chrono::milliseconds;

constexpr int kSampleRate = 48000;
constexpr std::size_t kBufferSamples = 1024;  // 21 ms
constexpr std::size_t kBuffers = 3;
// The device rests once nothing has sounded for this long, or as soon as the sound has played
// while the game waits for a key: longer than the briefing's pauses between its typed lines.
constexpr milliseconds kRestAfter{600};
// The longest the queued sound may take to play out at the end.
constexpr milliseconds kDrainWait{100};

bool InQueue(const WAVEHDR& header) {
  return (header.dwFlags & WHDR_INQUEUE) != 0;
}

class WaveDevice {
 public:
  explicit WaveDevice(WaveLine& line) : line_(line) {
    WAVEFORMATEX format{};
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = 1;
    format.nSamplesPerSec = kSampleRate;
    format.wBitsPerSample = 16;
    format.nBlockAlign = 2;
    format.nAvgBytesPerSec = kSampleRate * 2;
    opened_ =
        waveOutOpen(&device_, WAVE_MAPPER, &format, reinterpret_cast<DWORD_PTR>(line.BufferDone), 0,
                    CALLBACK_EVENT) == MMSYSERR_NOERROR;
    if (!opened_) return;
    for (std::size_t i = 0; i < kBuffers; ++i) {
      headers_[i].lpData = reinterpret_cast<LPSTR>(pcm_[i].data());
      headers_[i].dwBufferLength = static_cast<DWORD>(kBufferSamples * sizeof(std::int16_t));
      waveOutPrepareHeader(device_, &headers_[i], sizeof(WAVEHDR));
    }
  }
  ~WaveDevice() {
    if (!opened_) return;
    waveOutReset(device_);
    for (auto& header : headers_) waveOutUnprepareHeader(device_, &header, sizeof(WAVEHDR));
    waveOutClose(device_);
  }
  WaveDevice(const WaveDevice&) = delete;
  WaveDevice& operator=(const WaveDevice&) = delete;

  bool Opened() const { return opened_; }

  // Renders and queues every buffer the device has played; true when something sounded.
  bool Fill() {
    bool sounded = false;
    for (std::size_t i = 0; i < kBuffers; ++i) {
      if (InQueue(headers_[i])) continue;
      line_.Renderer->Render(floats_, SoundClock::now());
      sounded = sounded || !line_.Renderer->Quiet();
      PcmFromFloat(floats_, pcm_[i]);
      waveOutWrite(device_, &headers_[i], sizeof(WAVEHDR));
    }
    return sounded;
  }

  bool Playing() const { return std::any_of(headers_.begin(), headers_.end(), InQueue); }

 private:
  WaveLine& line_;
  HWAVEOUT device_ = nullptr;
  bool opened_ = false;
  std::array<WAVEHDR, kBuffers> headers_{};
  std::array<std::array<std::int16_t, kBufferSamples>, kBuffers> pcm_{};
  std::array<float, kBufferSamples> floats_{};
};

// Waits for a played buffer or a change, at most the time.
void WaitForDevice(WaveLine& line, milliseconds timeout) {
  const std::array<HANDLE, 2> events = {line.BufferDone, line.Changed};
  WaitForMultipleObjects(events.size(), events.data(), FALSE, static_cast<DWORD>(timeout.count()));
}

void Play(WaveLine& line) {
  WaveDevice device(line);
  if (!device.Opened()) return;
  // The clock a whole queue of buffers behind: every event of a buffer is known before it is
  // rendered.
  const auto lag =
      std::chrono::duration<double>(static_cast<double>(kBuffers * kBufferSamples) / kSampleRate);
  line.Renderer.emplace(line.Queue, kSampleRate, std::chrono::round<SoundClock::duration>(lag));
  line.Playing = true;
  auto heardAt = SoundClock::now();
  while (!line.StopRequested) {
    if (device.Fill()) heardAt = SoundClock::now();
    const bool quiet = line.Renderer->Quiet() && line.Queue.Empty();
    if (quiet && (line.Idle || SoundClock::now() - heardAt >= kRestAfter)) {
      // Rests once what was queued has played: no buffer, no wake-up, until a change comes.
      while (device.Playing() && !line.StopRequested) WaitForDevice(line, milliseconds(50));
      if (line.StopRequested) break;
      WaitForSingleObject(line.Changed, INFINITE);
      line.Renderer->Resume();
      heardAt = SoundClock::now();
      continue;
    }
    WaitForDevice(line, milliseconds(100));
  }
  // The queued sound plays out, briefly.
  const auto until = SoundClock::now() + kDrainWait;
  while (device.Playing() && SoundClock::now() < until) WaitForDevice(line, milliseconds(10));
  line.Playing = false;
}

}  // namespace

void PcmFromFloat(std::span<const float> samples, std::span<std::int16_t> pcm) {
  const std::size_t count = std::min(samples.size(), pcm.size());
  for (std::size_t i = 0; i < count; ++i) {
    const float clipped = std::clamp(samples[i], -1.0F, 1.0F);
    pcm[i] = static_cast<std::int16_t>(std::lround(clipped * 32767.0F));
  }
}

std::unique_ptr<Speaker> OpenWaveOutSpeaker() {
  // Asked here, before the device takes the console: under Wine this is where its sound
  // driver loads, and where it writes its complaints about a missing card to the terminal.
  if (waveOutGetNumDevs() == 0) return std::make_unique<SilentSpeaker>();
  return std::make_unique<WaveOutSpeaker>();
}

WaveOutSpeaker::WaveOutSpeaker() : line_(std::make_shared<WaveLine>()) {
  try {
    std::thread([line = line_] {
      Play(*line);
      line->Closed = true;
    }).detach();
  } catch (const std::system_error&) {
    line_->Closed = true;  // no thread, no sound
  }
}

WaveOutSpeaker::~WaveOutSpeaker() {
  Shutdown();
}

ToneLine& WaveOutSpeaker::Line() {
  return *line_;
}

void WaveOutSpeaker::Wake() {
  SetEvent(line_->Changed);
}

bool WaveOutSpeaker::WaitUntilPlaying(std::chrono::milliseconds timeout) const {
  const auto until = SoundClock::now() + timeout;
  while (!line_->Playing) {
    if (line_->Closed || SoundClock::now() >= until) return false;
    Sleep(1);
  }
  return true;
}

bool WaveOutSpeaker::WaitUntilClosed(std::chrono::milliseconds timeout) const {
  const auto until = SoundClock::now() + timeout;
  while (!line_->Closed) {
    if (SoundClock::now() >= until) return false;
    Sleep(1);
  }
  return true;
}
