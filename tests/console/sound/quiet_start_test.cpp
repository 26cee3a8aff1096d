// The built game and the type-out probe under a pseudo-terminal, with sound set up to fail in
// the ways players meet: no device, a device that cannot open, a sound server that never
// answers. Each starts, plays, and ends without hanging, and writes nothing to standard
// error (which would tear the screen).

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "console/sound/sound_environment.hpp"
#include "support/pty_program.hpp"

namespace {

// A sound server that takes connections and never answers them.
class SilentSoundServer {
 public:
  explicit SilentSoundServer(const std::filesystem::path& socketPath) {
    socket_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, socketPath.c_str(), sizeof address.sun_path - 1);
    bound_ = bind(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
             listen(socket_, 16) == 0;  // connections wait in the backlog, unanswered
  }
  ~SilentSoundServer() { close(socket_); }
  SilentSoundServer(const SilentSoundServer&) = delete;
  SilentSoundServer& operator=(const SilentSoundServer&) = delete;
  bool Listening() const { return bound_; }

 private:
  int socket_ = -1;
  bool bound_ = false;
};

struct SoundCase {
  const char* Name;
  std::vector<EnvironmentSetting> Settings;
  bool RealBackend;     // loads an audio backend of the system, not one of SDL's own
  const char* QuitKey;  // how the player leaves the game: "q" at the first turn, or Ctrl-C
  int ExitStatus;
};

std::vector<SoundCase> SoundCases(const std::filesystem::path& folder) {
  return {
      {"no such audio driver", {{"SDL_AUDIODRIVER", "nosuch"}}, false, "q", 0},
      {"SDL's disk driver, which announces itself through SDL's log",
       {{"SDL_AUDIODRIVER", "disk"}, {"SDL_DISKAUDIOFILE", (folder / "sound.raw").string()}},
       false,
       "\x03",
       128 + SIGINT},
      {"ALSA, which complains on standard error when it finds no card",
       {{"SDL_AUDIODRIVER", "alsa"}},
       true,
       "q",
       0},
      {"a sound server that never answers",
       {{"SDL_AUDIODRIVER", "pulseaudio"}, {"PULSE_SERVER", "unix:" + (folder / "pulse").string()}},
       true,
       "\x03",
       128 + SIGINT},
  };
}

// The sanitizer pass pins SDL to its dummy driver and loads no audio backend of the system.
bool RealBackendsAllowed() {
  return std::getenv("SDL_AUDIODRIVER") == nullptr;
}

TEST(QuietStart, TheGameStartsAndEndsQuietlyWhateverTheSound) {
  for (std::size_t i = 0; i < SoundCases({}).size(); ++i) {
    TemporaryFolder folder;
    const SoundCase soundCase = SoundCases(folder.Path())[i];
    SCOPED_TRACE(soundCase.Name);
    if (soundCase.RealBackend && !RealBackendsAllowed()) continue;  // the plain pass runs it
    const SilentSoundServer server(folder.Path() / "pulse");
    ASSERT_TRUE(server.Listening());
    PtyProgram game(CRISIS_PROGRAM, soundCase.Settings, folder.Path());
    ASSERT_TRUE(game.Started());
    ASSERT_TRUE(game.WaitFor("Press any key to continue"));
    game.Send(" ");
    ASSERT_TRUE(game.WaitFor("Do you wish to load a saved game?"));
    game.Send("n");
    // The player lingers at the first turn while the sound starts (or hangs) behind the game,
    // then quits.
    std::this_thread::sleep_for(std::chrono::seconds(1));
    game.Send(soundCase.QuitKey);
    EXPECT_EQ(game.WaitExit(), soundCase.ExitStatus);
    EXPECT_EQ(game.Errors(), "");
  }
}

TEST(QuietStart, TonesWhileTheSoundStartsNeverHoldTheGameUp) {
  for (std::size_t i = 0; i < SoundCases({}).size(); ++i) {
    TemporaryFolder folder;
    const SoundCase soundCase = SoundCases(folder.Path())[i];
    SCOPED_TRACE(soundCase.Name);
    if (soundCase.RealBackend && !RealBackendsAllowed()) continue;  // the plain pass runs it
    const SilentSoundServer server(folder.Path() / "pulse");
    ASSERT_TRUE(server.Listening());
    PtyProgram probe(TYPEOUT_PROBE_PROGRAM, soundCase.Settings, folder.Path());
    ASSERT_TRUE(probe.Started());
    ASSERT_TRUE(probe.WaitFor("Done"));
    probe.Send(" ");
    EXPECT_EQ(probe.WaitExit(), 0);
    EXPECT_EQ(probe.Errors(), "");
  }
}

}  // namespace
