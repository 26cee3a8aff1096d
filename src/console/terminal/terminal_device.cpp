/*
 * Draws the game's screen through curses and turns the terminal's raw bytes into key events. Open
 * saves the terminal's mode, installs signal handlers and starts curses before building the
 * device. WaitForKey and Delay then call ServiceSignals at the top of their loops, so a stop or
 * resize repaints from the screen pointer that Show left. Draw compares that screen with
 * drawnCells_, and drawnFirstRow_ tells WaitForKey whether the game is visible.
 */
#include "console/terminal/terminal_device.hpp"

#include <curses.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include "console/cp437.hpp"
#include "console/terminal/signals.hpp"
#include "console/terminal/terminfo.hpp"

namespace {

// Filled by Open before curses changes the terminal, then given to the signal handlers and put
// back by Restore.
termios originalTermios{};

// The standard text colours as palette entries of a 256-colour terminal.
constexpr std::array<short, 16> kColours256 = {16,  19, 34, 37, 124, 127, 130, 248,
                                               240, 63, 83, 87, 203, 207, 227, 231};
constexpr short kBackground256 = 16;
// The same colours as ANSI colours 0-15 (the text palette orders red and blue the other way).
constexpr std::array<short, 16> kColoursAnsi = {0, 4,  2,  6,  1, 5,  3,  7,
                                                8, 12, 10, 14, 9, 13, 11, 15};

// Breaks at spaces and counts bytes, the joining space included: at width 10, "Please" and "make"
// need 6 + 1 + 4 = 11 and wrap, while "make the" needs 8 and stays. A word longer than the width
// is left uncut on its own line.
std::vector<std::string> WrapWords(const std::string& text, int width) {
  std::vector<std::string> wrapped;
  std::string line;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find(' ', start);
    if (end == std::string::npos) end = text.size();
    const std::string word = text.substr(start, end - start);
    if (!line.empty() && static_cast<int>(line.size() + 1 + word.size()) > width) {
      wrapped.push_back(line);
      line.clear();
    }
    line += (line.empty() ? "" : " ") + word;
    start = end + 1;
  }
  if (!line.empty()) wrapped.push_back(line);
  return wrapped;
}

}  // namespace

std::unique_ptr<TerminalDevice> TerminalDevice::Open(std::unique_ptr<Speaker> speaker) {
  if (isatty(STDIN_FILENO) == 0 || isatty(STDOUT_FILENO) == 0) return nullptr;
  if (tcgetattr(STDIN_FILENO, &originalTermios) != 0) return nullptr;
  // Has to precede nl_langinfo and newterm: until then the program runs in the "C" locale, which
  // would hide a UTF-8 terminal from both.
  std::setlocale(LC_ALL, "");
  const bool utf8 = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
  // Our handlers go in first, so that curses leaves Ctrl-C, Ctrl-Z and resizes to us.
  terminal_signals::Install(originalTermios, "\033[0m\033[?25h\033[?1049l");
  if (newterm(nullptr, stdout, stdin) == nullptr) return nullptr;
  if (!TerminalCanAddressCursor()) {
    endwin();
    tcsetattr(STDIN_FILENO, TCSANOW, &originalTermios);
    return nullptr;
  }
  // newterm has loaded the terminal's description, so its own restore sequence can now replace the
  // fixed escape codes of the first call.
  terminal_signals::Install(originalTermios, CrashRestoreSequence().c_str());
  return std::unique_ptr<TerminalDevice>(new TerminalDevice(std::move(speaker), utf8));
}

TerminalDevice::TerminalDevice(std::unique_ptr<Speaker> speaker, bool utf8)
    : speaker_(speaker ? std::move(speaker) : std::make_unique<SilentSpeaker>()),
      utf8_(utf8),
      decoder_(utf8) {
  cbreak();
  noecho();
  nonl();
  keypad(stdscr, FALSE);
  intrflush(stdscr, FALSE);
  // Ctrl-S, Ctrl-Q, Ctrl-V and Ctrl-O are keys of the game, not of the terminal driver;
  // Ctrl-C and Ctrl-Z still raise their signals.
  termios mode{};
  tcgetattr(STDIN_FILENO, &mode);
  // With ICRNL off, Enter arrives as 13 rather than 10; with ISTRIP off, the eighth bit survives,
  // which UTF-8 input needs.
  mode.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | ICRNL | INLCR | IGNCR | ISTRIP);
  mode.c_lflag &= ~static_cast<tcflag_t>(IEXTEN | ICANON | ECHO);
  mode.c_lflag |= ISIG;
  mode.c_cc[VMIN] = 1;
  mode.c_cc[VTIME] = 0;
  tcsetattr(STDIN_FILENO, TCSANOW, &mode);
  // Stores the mode just set as curses' program mode, which reset_prog_mode brings back after a
  // stop.
  def_prog_mode();
  SetUpColours();
  curs_set(1);
  MeasureTerminal();
}

TerminalDevice::~TerminalDevice() {
  Restore();
}

void TerminalDevice::SetUpColours() {
  for (std::size_t i = 0; i < 16; ++i) colourAttributes_[i] = A_NORMAL;
  if (!has_colors() || start_color() == ERR) {
    for (std::size_t i = 8; i < 16; ++i) colourAttributes_[i] = A_BOLD;
    return;
  }
  const bool many = COLORS >= 256 && COLOR_PAIRS >= 17;
  const bool sixteen = COLORS >= 16 && COLOR_PAIRS >= 17;
  for (std::size_t i = 0; i < 16; ++i) {
    short foreground = 0;
    short background = COLOR_BLACK;
    if (many) {
      foreground = kColours256[i];
      background = kBackground256;
    } else if (sixteen) {
      foreground = kColoursAnsi[i];
    } else {
      // Colour 12 is ANSI 9: 9 & 7 gives 1, and bold stands in for the lost brightness.
      foreground = static_cast<short>(kColoursAnsi[i] & 7);  // bright colours drawn bold
      if (i >= 8) colourAttributes_[i] = A_BOLD;
    }
    // Pair 0 is the terminal's own colours, so colour n uses pair n + 1.
    const auto pair = static_cast<short>(i + 1);
    init_pair(pair, foreground, background);
    colourPairs_[i] = pair;
  }
  bkgdset(static_cast<chtype>(' ') | static_cast<chtype>(COLOR_PAIR(colourPairs_[7])));
}

// Curses learns of a new size through resizeterm here, as the resize signal goes to our own
// handler. If the size cannot be read or is zero, the one curses holds stays in force.
void TerminalDevice::MeasureTerminal() {
  winsize size{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
    resizeterm(size.ws_row, size.ws_col);
  }
  rows_ = LINES;
  columns_ = COLS;
}

// Keeps the address, not a copy, so the screen must stay alive while ServiceSignals may repaint
// it. The first call draws everything, as drawnCells_ does not yet describe the terminal.
void TerminalDevice::Show(const Screen& screen) {
  const bool first = screen_ == nullptr;
  screen_ = &screen;
  if (!first && screen.Version() == drawnVersion_) return;
  Draw(first);
}

void TerminalDevice::Draw(bool everything) {
  if (screen_ == nullptr) return;
  drawnVersion_ = screen_->Version();
  if (columns_ < Screen::Columns || rows_ < Screen::Rows - 1) {
    DrawTooSmall();
    // -1 makes WaitForKey discard keys, and since it matches neither 0 nor 1, the next Draw that
    // fits repaints in full.
    drawnFirstRow_ = -1;
    return;
  }
  // An 80x24 terminal shows the 24 rows that hold the cursor.
  const int firstRow = (rows_ < Screen::Rows && screen_->CursorRow() == Screen::Rows - 1) ? 1 : 0;
  const int shownRows = std::min(rows_, static_cast<int>(Screen::Rows));
  // With 24 lines, a cursor on row 24 shows rows 1 to 24, otherwise rows 0 to 23. Switching moves
  // each line and uncovers a row whose drawnCells_ entries may be stale, so comparing cells is not
  // enough.
  if (everything || firstRow != drawnFirstRow_) {
    erase();
    everything = true;
  }
  for (int row = firstRow; row < firstRow + shownRows && row < Screen::Rows; ++row) {
    for (int column = 0; column < Screen::Columns; ++column) {
      const Cell& cell = screen_->At(row, column);
      auto& drawn = drawnCells_[static_cast<std::size_t>(row) * Screen::Columns +
                                static_cast<std::size_t>(column)];
      if (!everything && drawn == cell) continue;
      drawn = cell;
      DrawCell(row - firstRow, column, cell);
    }
  }
  drawnFirstRow_ = firstRow;
  move(screen_->CursorRow() - firstRow, screen_->CursorColumn());
  refresh();
}

void TerminalDevice::DrawCell(int terminalRow, int column, const Cell& cell) {
  const std::size_t colour = cell.Colour & 15U;
  const auto attributes = static_cast<attr_t>(colourAttributes_[colour]);
  const auto pair = static_cast<short>(colourPairs_[colour]);
  if (utf8_) {
    // Every byte is drawn as its glyph, so no byte of a name or a file acts as a control code.
    const std::array<wchar_t, 2> glyph = {static_cast<wchar_t>(Cp437GlyphTable[cell.Glyph]), L'\0'};
    cchar_t character{};
    setcchar(&character, glyph.data(), attributes, pair, nullptr);
    mvadd_wch(terminalRow, column, &character);
  } else {
    // Going through unsigned char keeps a byte above 127 from sign-extending into the attribute
    // bits.
    const auto glyph = static_cast<chtype>(static_cast<unsigned char>(Cp437AsciiTable[cell.Glyph]));
    mvaddch(terminalRow, column, glyph | attributes | static_cast<chtype>(COLOR_PAIR(pair)));
  }
}

void TerminalDevice::DrawTooSmall() {
  erase();
  const std::string message =
      "Please make the terminal at least 80 columns by 24 lines; 25 lines show the whole screen. "
      "It is now " +
      std::to_string(columns_) + " by " + std::to_string(rows_) + ". Press Ctrl-C to quit.";
  int row = 0;
  for (const auto& line : WrapWords(message, std::max(columns_, 1))) {
    if (row >= rows_) break;
    mvaddnstr(row++, 0, line.c_str(), columns_);
  }
  move(0, 0);
  refresh();
}

void TerminalDevice::ServiceSignals() {
  if (const int signal = terminal_signals::TakeEndingSignal(); signal != 0) {
    Restore();
    terminal_signals::DieBy(signal);
  }
  bool repaint = false;
  if (terminal_signals::TakeStop()) {
    def_prog_mode();
    endwin();
    terminal_signals::SuspendSelf();
    repaint = true;
  }
  if (terminal_signals::TakeContinue()) repaint = true;
  if (terminal_signals::TakeResize()) repaint = true;
  if (repaint) {
    reset_prog_mode();
    delays_.Restart();
    MeasureTerminal();
    // After a stop the terminal may show output that curses knows nothing of; clearok makes the
    // next refresh send the whole screen instead of the differences.
    clearok(curscr, TRUE);
    Draw(true);
  }
}

KeyEvent TerminalDevice::WaitForKey() {
  delays_.Restart();
  for (;;) {
    ServiceSignals();
    if (!keys_.empty()) {
      const KeyEvent key = keys_.front();
      keys_.pop_front();
      // While the screen cannot be shown, keys are taken from the terminal but not played.
      if (drawnFirstRow_ < 0) continue;
      return key;
    }
    std::array<pollfd, 2> watched = {pollfd{STDIN_FILENO, POLLIN, 0},
                                     pollfd{terminal_signals::WakeFd(), POLLIN, 0}};
    // An unfinished sequence in the decoder limits the wait, after which Timeout settles it;
    // otherwise -1 waits until input or a signal comes.
    const int timeout = decoder_.Waiting() ? KeyDecoder::SequenceWaitMs : -1;
    const int ready = poll(watched.data(), watched.size(), timeout);
    if (ready < 0) {
      if (errno == EINTR) continue;
      EndOfInput();
    }
    if (ready == 0) {
      std::vector<KeyEvent> keys;
      decoder_.Timeout(keys);
      keys_.insert(keys_.end(), keys.begin(), keys.end());
      continue;
    }
    // Left undrained, the pipe would make poll return at once again and again. The signal itself
    // is taken by ServiceSignals on the next pass.
    if ((watched[1].revents & POLLIN) != 0) terminal_signals::DrainWake();
    // Input is tested before a hang-up, so bytes still waiting when the terminal goes are read
    // first.
    if ((watched[0].revents & POLLIN) != 0) {
      ReadInput();
    } else if ((watched[0].revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) {
      EndOfInput();
    }
  }
}

void TerminalDevice::ReadInput() {
  std::array<std::uint8_t, 256> bytes{};
  const ssize_t count = read(STDIN_FILENO, bytes.data(), bytes.size());
  // Zero bytes means the end of input. EINTR and EAGAIN leave count at -1, so the loop below feeds
  // nothing and WaitForKey polls again.
  if (count == 0 || (count < 0 && errno != EINTR && errno != EAGAIN)) EndOfInput();
  std::vector<KeyEvent> keys;
  for (ssize_t i = 0; i < count; ++i) decoder_.Feed(bytes[static_cast<std::size_t>(i)], keys);
  keys_.insert(keys_.end(), keys.begin(), keys.end());
}

void TerminalDevice::Delay(int milliseconds) {
  // Sleeps to the chain's deadline; the wake-up pipe ends the wait at once for a signal. The
  // last stretch is waited out awake, since a sleeping thread wakes a tenth of a millisecond
  // or more late, and the typed-out text would show it.
  constexpr auto awake = std::chrono::microseconds(500);
  const auto deadline = delays_.Next(Clock::now(), std::chrono::milliseconds(milliseconds));
  for (;;) {
    ServiceSignals();
    const auto left = deadline - Clock::now();
    if (left <= Clock::duration::zero()) return;
    if (left <= awake) continue;
    const auto sleep = left - awake;
    // A timespec needs its nanoseconds below one second: 1,250 ms left, less the 0.5 ms, becomes 1
    // s and 249,500,000 ns.
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(sleep);
    const timespec wait{static_cast<time_t>(seconds.count()),
                        static_cast<long>(std::chrono::nanoseconds(sleep - seconds).count())};
    pollfd wake{terminal_signals::WakeFd(), POLLIN, 0};
    if (ppoll(&wake, 1, &wait, nullptr) > 0) terminal_signals::DrainWake();
  }
}

void TerminalDevice::Restore() {
  // The destructor may run after another way out has already restored the terminal; the flag makes
  // the later call do nothing.
  if (restored_) return;
  restored_ = true;
  speaker_->Shutdown();
  endwin();
  tcsetattr(STDIN_FILENO, TCSADRAIN, &originalTermios);
}

// std::exit does not destroy main's local device, so the terminal is restored here, before the
// exit handlers write to it.
void TerminalDevice::EndRun(int status) {
  Restore();
  std::exit(status);
}

void TerminalDevice::EndOfInput() {
  // The terminal has gone: end as a hang-up would.
  Restore();
  terminal_signals::DieBy(SIGHUP);
}
