#pragma once
// A built program run on a pseudo-terminal of 80x25 in a folder of its own, its standard error
// caught in a file, for tests of what the real terminal shows and how a run ends.

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// A variable of the program's environment: set to the value, or removed without one.
using EnvironmentSetting = std::pair<std::string, std::optional<std::string>>;

// The characters written between the terminal's control sequences.
inline std::string WithoutControlSequences(const std::string& output) {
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

// The terminal is 80x25, TERM xterm-256color, LANG C.UTF-8; the program's standard error
// goes to errors.txt in its folder.
class PtyProgram {
 public:
  using Clock = std::chrono::steady_clock;
  using seconds = std::chrono::seconds;

  PtyProgram(const std::string& program, const std::vector<EnvironmentSetting>& settings,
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
                             const std::vector<EnvironmentSetting>& settings,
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
