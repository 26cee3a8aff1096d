// The cost model of the typed-out briefing's delays: a program that types as many characters at
// the same pace and does nothing else. Each character is written at once, then two 30 ms sleeps
// to absolute deadlines on the monotonic clock (the kernel's default timer slack), and the
// given runs of characters are parted by 500 ms pauses; the first run is of "a", the next of "b"
// and so on. It starts on the first key it reads, and ends on the next.
//
//     typing_reference RUN...     (the number of characters of each run)

#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>

namespace {

constexpr long kToneNs = 30'000'000;
constexpr long kPauseNs = 500'000'000;

void Advance(timespec& deadline, long nanoseconds) {
  deadline.tv_nsec += nanoseconds;
  while (deadline.tv_nsec >= 1'000'000'000) {
    deadline.tv_nsec -= 1'000'000'000;
    ++deadline.tv_sec;
  }
}

void SleepFor(timespec& deadline, long nanoseconds) {
  Advance(deadline, nanoseconds);
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr) == EINTR) {
  }
}

void Write(const char* bytes, std::size_t count) {
  if (write(STDOUT_FILENO, bytes, count) < 0) std::exit(1);
}

}  // namespace

int main(int argc, char** argv) {
  termios original{};
  if (tcgetattr(STDIN_FILENO, &original) != 0) return 1;
  termios raw = original;
  raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
  tcsetattr(STDIN_FILENO, TCSANOW, &raw);
  Write("Press a key to type\r\n", 21);
  char key = 0;
  if (read(STDIN_FILENO, &key, 1) != 1) return 1;
  timespec deadline{};
  clock_gettime(CLOCK_MONOTONIC, &deadline);
  char letter = 'a';
  for (int run = 1; run < argc; ++run, ++letter) {
    if (run > 1) {
      SleepFor(deadline, kPauseNs);
      Write("\r\n", 2);
    }
    for (long left = std::strtol(argv[run], nullptr, 10); left > 0; --left) {
      Write(&letter, 1);
      SleepFor(deadline, kToneNs);
      SleepFor(deadline, kToneNs);
    }
  }
  if (read(STDIN_FILENO, &key, 1) != 1) return 1;
  tcsetattr(STDIN_FILENO, TCSANOW, &original);
}
