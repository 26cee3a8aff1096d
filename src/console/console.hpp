#pragma once
// The console every dialogue goes through: the nine operations of the game's dialogue
// (ClearScreen, SetTextColour, WriteText, WriteLine, GetKey, ReadLine, DelayMs, ToneOn, ToneOff)
// over the 80x25 screen model; beside them, the end of a run, the marks around a picture, and
// what the saved games need of the device (Poll during a long read, FileSystemName). The game
// never knows which device is behind it: the real terminal, a plain text stream, the page or
// the test console.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

#include "console/colours.hpp"
#include "console/cp437.hpp"
#include "console/key_event.hpp"
#include "console/screen.hpp"

// One thing the console wrote, for a device that shows text as a stream rather than a screen.
struct OutputEvent {
  enum class Kind : std::uint8_t {
    Glyph,          // a byte drawn at the cursor (echoed keys included)
    LineEnd,        // the cursor to the start of the next line
    Clear,          // the screen cleared
    StepBack,       // the line editor erased the character before the cursor
    PictureBegins,  // what follows up to PictureEnds is art, not text
    PictureEnds,
  };
  Kind What = Kind::Glyph;
  std::uint8_t Glyph = 0;  // for Kind::Glyph
};

// How a device ends a run of its own accord, rather than at the game's end.
enum class DeviceEnd : std::uint8_t {
  KeysRanOut,  // a file or a pipe of keys had no key left where the game waited for one
  OutputGone,  // nobody reads the output any more
  HangUp,      // the terminal or the console went
  Signal,      // a signal or a control event that ends a program came
};

// What a device fills in. Show runs before every wait, so output is seen before it.
class ConsoleDevice {
 public:
  // Told, in ordinary code, just before the device ends the run of its own accord, with how
  // and the exit status the shell will see: a recording writes its end then.
  using EndingListener = std::function<void(DeviceEnd how, int status)>;

  virtual ~ConsoleDevice() = default;
  // Waits for the next key; the screen is already shown.
  virtual KeyEvent WaitForKey() = 0;
  // Brings the screen to the device; cheap when nothing changed.
  virtual void Show(const Screen& screen) = 0;
  // Each thing written, in order, as it is written; Show still follows before every wait.
  // A device that draws the screen has all it needs in Show and ignores these.
  virtual void Wrote(OutputEvent /*event*/) {}
  virtual void Delay(int milliseconds) = 0;
  virtual void ToneOn(int hertz) = 0;
  virtual void ToneOff() = 0;
  // Ends the run with the status; never returns.
  [[noreturn]] virtual void EndRun(int status) = 0;
  // Called now and then during long work that waits for nothing (reading a file): acts on what
  // has arrived meanwhile, and may end the run there, as a signal or a closed terminal would.
  virtual void Poll() {}
  // Whether a person at this device can press keys (a terminal, the page) rather than a file
  // giving them: a replay holds its last screen there until a key is pressed.
  virtual bool HasPlayer() const { return false; }
  // Whether a key has come that no wait has taken, without waiting; it is taken. Acts on what
  // else has arrived, as Poll does. A replay stops at a key of the player's.
  virtual bool KeyPressed() {
    Poll();
    return false;
  }
  // The file system's name for a name the player typed (code page 437 bytes): in the encoding
  // the device decoded the typing from, so the folder's listing shows what was typed and the
  // same name typed again finds the file. UTF-8 unless the device says otherwise.
  virtual std::string FileSystemName(std::string_view typed) const { return Utf8FromCp437(typed); }
  // Who is told when the device ends the run of its own accord; one at a time.
  virtual void WhenEnding(EndingListener listener) { ending_ = std::move(listener); }

 protected:
  // A device calls this just before it ends the run of its own accord.
  void TellEnding(DeviceEnd how, int status) {
    if (ending_) ending_(how, status);
  }

 private:
  EndingListener ending_;
};

class Console {
 public:
  explicit Console(ConsoleDevice& device) : device_(device) {}

  void ClearScreen() {
    screen_.Clear();
    Tell(OutputEvent::Kind::Clear);
  }
  void SetTextColour(Colour colour) { screen_.SetColour(ColourNumber(colour)); }
  // A colour number as the game state keeps it; only its low four bits count.
  void SetTextColour(int colour) { screen_.SetColour(static_cast<std::uint8_t>(colour & 15)); }
  void WriteText(std::string_view text);
  void WriteText(char character) { Put(static_cast<std::uint8_t>(character)); }
  void WriteText(std::int16_t number);
  void WriteLine() {
    screen_.NewLine();
    Tell(OutputEvent::Kind::LineEnd);
  }
  template <typename Item>
  void WriteLine(const Item& item) {
    WriteText(item);
    WriteLine();
  }
  // What is written between these two is a picture: the screen shows it as any text, and a
  // device that reads text out leaves it out.
  void BeginPicture() { Tell(OutputEvent::Kind::PictureBegins); }
  void EndPicture() { Tell(OutputEvent::Kind::PictureEnds); }
  // One byte, without echo; an extended key gives 0 and its scan code at the next call.
  std::uint8_t GetKey();
  // An echoed line of at most 126 characters, returned cut to the limit.
  std::string ReadLine(std::size_t limit);
  void DelayMs(int milliseconds);
  void ToneOn(int hertz) { device_.ToneOn(hertz); }
  void ToneOff() { device_.ToneOff(); }

  // Ends the run through the device (the terminal exits; the test console unwinds).
  [[noreturn]] void EndRun(int status);
  // Lets the device act on signals and hang-ups during long work; may end the run.
  void Poll() { device_.Poll(); }
  // The file system's name for a typed file name, in the device's text encoding.
  std::string FileSystemName(std::string_view typed) const { return device_.FileSystemName(typed); }

  const Screen& View() const { return screen_; }

  static constexpr std::size_t LineEditorCapacity = 126;

 private:
  KeyEvent NextKey();
  void Put(std::uint8_t glyph) {
    screen_.Put(glyph);
    device_.Wrote({.What = OutputEvent::Kind::Glyph, .Glyph = glyph});
  }
  void Tell(OutputEvent::Kind what) { device_.Wrote({.What = what}); }

  ConsoleDevice& device_;
  Screen screen_;
  bool scanCodeWaiting_ = false;
  std::uint8_t waitingScanCode_ = 0;
};
