// A test-only program, never installed: types out letters with the briefing's rhythm (tone on,
// the letter, 30 ms, tone off, 30 ms) on the real terminal and speaker, so that tests and
// benchmarks can watch the tones and the delays from outside.
//
//   typeout_probe [letters [buffer]]   writes "Typing:", types the letters (20 unless given;
//                                      72 to a line), writes "Done" and ends with status 0 at
//                                      the next key. buffer: the audio device's buffer in
//                                      samples, when not the game's.

#include <cstdio>
#include <cstdlib>

#include "console/sound/open_speaker.hpp"
#include "console/terminal/terminal_device.hpp"

#if CRISIS_SOUND_SDL
#include "console/sound/sdl_speaker.hpp"
#endif

namespace {

std::unique_ptr<Speaker> ProbeSpeaker(int bufferSamples) {
#if CRISIS_SOUND_SDL
  if (bufferSamples > 0)
    return std::make_unique<SdlSpeaker>(SoundSettings{.BufferSamples = bufferSamples});
#endif
  (void)bufferSamples;
  return OpenSpeaker();
}

}  // namespace

int main(int argc, char** argv) {
  const int letters = argc > 1 ? std::atoi(argv[1]) : 20;
  auto terminal = TerminalDevice::Open(ProbeSpeaker(argc > 2 ? std::atoi(argv[2]) : 0));
  if (!terminal) {
    std::fputs("typeout_probe needs a terminal\n", stderr);
    return 1;
  }
  Console console(*terminal);
  console.SetTextColour(7);
  console.WriteLine("Typing:");
  for (int i = 0; i < letters; ++i) {
    console.ToneOn(300);
    console.WriteText(static_cast<char>('a' + i % 26));
    console.DelayMs(30);
    console.ToneOff();
    console.DelayMs(30);
    if (i % 72 == 71) console.WriteLine();
  }
  console.WriteLine();
  console.WriteText("Done");
  console.GetKey();
  console.EndRun(0);
}
