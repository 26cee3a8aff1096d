// The built game and the type-out probe under a pseudo-terminal, with sound set up to fail in
// the ways players meet: no device, a device that cannot open, a sound server that never
// answers. Each starts, plays, and ends without hanging, and writes nothing to standard
// error (which would tear the screen).

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "console/sound/sound_environment.hpp"

namespace {

using std::chrono::seconds;
using Clock = std::chrono::steady_clock;

std::string WithoutControlSequences(const std::string& output) {
  std::string text;
  for (std::size_t i = 0; i < output.size(); ++i) {
    if (output[i] != '\x1b') {
      text += output[i];
    } else if (i + 1 < output.size() && output[i + 1] == '[') {
      for (i += 2; i < output.size() && (output[i] < 0x40 || output[i] > 0x7e); ++i) {
      }
    } else {
      i += (i + 1 < output.size() && (output[i + 1] == '(' || output[i + 1] == ')')) ? 2U : 1U;
    }
  }
  return text;
}

// A program run on a pseudo-terminal of 80x25 in a folder, its standard error caught in a file.
class PtyProgram {
 public:
  PtyProgram(const std::string& program, const std::vector<ScopedEnvironment::Setting>& settings,
             const std::filesystem::path& folder, const std::string& argument = "")
      : errors_(folder / "errors.txt") {
    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    pid_ = forkpty(&terminal_, nullptr, nullptr, &size);
    if (pid_ == 0) RunChild(program, argument, settings, folder);
    if (terminal_ >= 0) fcntl(terminal_, F_SETFL, fcntl(terminal_, F_GETFL) | O_NONBLOCK);
  }
  ~PtyProgram() {
    if (pid_ > 0 && !status_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (terminal_ >= 0) close(terminal_);
  }
  PtyProgram(const PtyProgram&) = delete;
  PtyProgram& operator=(const PtyProgram&) = delete;

  bool Started() const { return pid_ > 0; }

  // Reads the screen output until the text has appeared since the last wait, in the
  // characters written between the terminal's control sequences.
  bool WaitFor(const std::string& text, seconds timeout = seconds(10)) {
    const auto until = Clock::now() + timeout;
    for (;;) {
      const std::string shown = WithoutControlSequences(output_);
      if (const auto found = shown.find(text, seen_); found != std::string::npos) {
        seen_ = found + text.size();
        return true;
      }
      if (Clock::now() >= until || !Read(until)) return false;
    }
  }

  void Send(const std::string& keys) { (void)!write(terminal_, keys.data(), keys.size()); }

  // The exit status, or nothing if the program has not ended within the time.
  std::optional<int> WaitExit(seconds timeout = seconds(10)) {
    const auto until = Clock::now() + timeout;
    while (!status_ && Clock::now() < until) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      } else if (!Read(std::min(until, Clock::now() + std::chrono::milliseconds(20)))) {
        usleep(1000);  // the terminal has closed; only the exit is left to see
      }
    }
    return status_;
  }

  std::string Errors() const {
    std::ifstream in(errors_, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

 private:
  [[noreturn]] void RunChild(const std::string& program, const std::string& argument,
                             const std::vector<ScopedEnvironment::Setting>& settings,
                             const std::filesystem::path& folder) {
    if (chdir(folder.c_str()) != 0) _exit(126);
    setenv("TERM", "xterm-256color", 1);
    setenv("LANG", "C.UTF-8", 1);
    for (const auto& [name, value] : settings) {
      if (value) {
        setenv(name.c_str(), value->c_str(), 1);
      } else {
        unsetenv(name.c_str());
      }
    }
    const int errors = open(errors_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(errors, STDERR_FILENO);
    if (argument.empty()) {
      execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
    } else {
      execl(program.c_str(), program.c_str(), argument.c_str(), static_cast<char*>(nullptr));
    }
    _exit(127);
  }

  // Takes what the program wrote; false when the terminal is closed or nothing came in time.
  bool Read(Clock::time_point until) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now());
    pollfd ready{terminal_, POLLIN, 0};
    if (poll(&ready, 1, static_cast<int>(std::max<long long>(left.count(), 0))) <= 0) return false;
    char buffer[4096];
    const ssize_t count = read(terminal_, buffer, sizeof buffer);
    if (count <= 0) return false;
    output_.append(buffer, static_cast<std::size_t>(count));
    return true;
  }

  std::filesystem::path errors_;
  pid_t pid_ = -1;
  int terminal_ = -1;
  std::string output_;
  std::size_t seen_ = 0;
  std::optional<int> status_;
};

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
  std::vector<ScopedEnvironment::Setting> Settings;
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
  for (std::size_t i = 0; i < 4; ++i) {
    TemporaryFolder folder;
    const SoundCase soundCase = SoundCases(folder.Path())[i];
    SCOPED_TRACE(soundCase.Name);
    if (soundCase.RealBackend && !RealBackendsAllowed()) continue;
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
  for (std::size_t i = 0; i < 4; ++i) {
    TemporaryFolder folder;
    const SoundCase soundCase = SoundCases(folder.Path())[i];
    SCOPED_TRACE(soundCase.Name);
    if (soundCase.RealBackend && !RealBackendsAllowed()) continue;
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

TEST(QuietStart, CtrlCEndsTheTypingAtOnce) {
  // A minute of typing: the run ends well before it, within a delay of the Ctrl-C.
  TemporaryFolder folder;
  PtyProgram probe(TYPEOUT_PROBE_PROGRAM, {{"SDL_AUDIODRIVER", "nosuch"}}, folder.Path(), "1000");
  ASSERT_TRUE(probe.WaitFor("Typing:"));
  ASSERT_TRUE(probe.WaitFor("abc"));
  probe.Send("\x03");
  EXPECT_EQ(probe.WaitExit(), 128 + SIGINT);
  EXPECT_EQ(probe.Errors(), "");
}

}  // namespace
