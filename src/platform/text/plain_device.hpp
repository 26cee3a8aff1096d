#pragma once
// The game as a plain stream of text, for screen readers, braille displays, terminals that
// cannot move the cursor, and transcripts: every character the game writes, in order (UTF-8,
// or ASCII stand-ins outside a UTF-8 locale), with no colour and no escape sequence. Keys come
// from a person at the keyboard, or from a file or a pipe of keys, so a file of keys plays a
// scripted game; when the game waits for a key and none is left, or its output has gone, the
// run ends as a hang-up does. Written once for every system, over the system's PlainPort.

#include <chrono>
#include <memory>
#include <string>
#include <string_view>

#include "console/console.hpp"
#include "console/delay_chain.hpp"
#include "platform/sound/speaker.hpp"
#include "platform/text/key_reader.hpp"
#include "platform/text/plain_stream.hpp"

// What a system gives plain text: its input to wait on (InputSource), its output, and its
// news (signals, control events).
class PlainPort : public InputSource {
 public:
  using Clock = std::chrono::steady_clock;

  // Writes every byte: false once the output is gone for good (nobody reads any more).
  virtual bool Write(std::string_view bytes) = 0;
  // Whether a person types the keys (a terminal, a console) rather than a file or a pipe.
  virtual bool PersonAtKeys() const = 0;
  // The keyboard in the game's raw mode, and back as it was found.
  virtual void Take() = 0;
  virtual void GiveBack() = 0;

  // What the system said since the last look, a piece at a time.
  enum class News : std::uint8_t {
    None,
    End,       // the run is to end (a signal, a control event): EndAsTold, once restored
    Stop,      // the run is to stop for a while (Ctrl-Z): Suspend, with the keyboard given back
    Continue,  // continued after a stop that was not the game's: the keyboard taken again
  };
  virtual News TakeNews() = 0;
  [[noreturn]] virtual void EndAsTold() = 0;
  // The exit status EndAsTold ends with, as the shell sees it.
  virtual int ToldStatus() const = 0;
  virtual void Suspend() = 0;
  // Sleeps towards the deadline, at most 100 ms, woken early by news.
  virtual void SleepTowards(Clock::time_point deadline) = 0;
  // Ends the run as a hang-up does on this system (status 129), once restored.
  [[noreturn]] virtual void EndAsHangUp() = 0;
};

class PlainDevice final : public ConsoleDevice {
 public:
  // `utf8`: the text goes out, and typing comes in, as UTF-8.
  PlainDevice(std::unique_ptr<PlainPort> port, std::unique_ptr<Speaker> speaker, bool utf8);
  ~PlainDevice() override;
  PlainDevice(const PlainDevice&) = delete;
  PlainDevice& operator=(const PlainDevice&) = delete;

  KeyEvent WaitForKey() override;
  // The screen is not drawn: what was written since the last wait goes out instead.
  void Show(const Screen& screen) override;
  void Wrote(OutputEvent event) override { stream_.Take(event); }
  void Delay(int milliseconds) override;
  void ToneOn(int hertz) override { speaker_->ToneOn(hertz); }
  void ToneOff() override { speaker_->ToneOff(); }
  [[noreturn]] void EndRun(int status) override;
  // What the system says ends the run even inside a long read of a file.
  void Poll() override { Service(); }
  // A person types at a terminal; a file of keys is no player.
  bool HasPlayer() const override { return port_->PersonAtKeys(); }
  bool KeyPressed() override;
  // Names go to the file system in the encoding the typing came in.
  std::string FileSystemName(std::string_view typed) const override;

 private:
  using Clock = std::chrono::steady_clock;

  void Service();
  void WriteOut(const std::string& bytes);
  void Restore();
  // Ends the run as a hang-up does: no key is left, the terminal has gone, or the output has.
  [[noreturn]] void HangUp(DeviceEnd how);

  std::unique_ptr<PlainPort> port_;
  std::unique_ptr<Speaker> speaker_;
  bool utf8_;
  PlainStream stream_;
  KeyReader keys_;
  DelayChain delays_;
  bool restored_ = false;
};
