/*
 * Edits a copy of the given settings and applies nothing; flags not named keep their values.
 */
#include "platform/posix/raw_mode.hpp"

termios RawMode(const termios& original) {
  termios mode = original;
  mode.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | ICRNL | INLCR | IGNCR | ISTRIP);
  mode.c_lflag &= ~static_cast<tcflag_t>(IEXTEN | ICANON | ECHO);
  mode.c_lflag |= ISIG;
  mode.c_cc[VMIN] = 1;
  mode.c_cc[VTIME] = 0;
  return mode;
}
