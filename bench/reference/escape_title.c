/* The near-limit cost model of the title screen: the same picture in the same colours as the
   game and the ncursesw reference, written with hand-made xterm escape sequences in one write,
   then the prompt, and a key waited for. No curses, no terminal description, no C++ runtime:
   what drawing the title costs a program that does nothing else. */

#include <termios.h>
#include <unistd.h>

#include "title_data.h"

/* The standard text colours as palette entries of a 256-colour terminal, as the game draws them. */
static const unsigned char Colours256[16] = {16,  19, 34, 37, 124, 127, 130, 248,
                                             240, 63, 83, 87, 203, 207, 227, 231};

static char Out[8192];
static unsigned Length;

static void Text(const char* text) {
  while (*text != '\0') Out[Length++] = *text++;
}

static void Number(unsigned value) {
  char digits[4];
  unsigned count = 0;
  do {
    digits[count++] = (char)('0' + value % 10);
    value /= 10;
  } while (value != 0);
  while (count > 0) Out[Length++] = digits[--count];
}

static void Glyph(unsigned c) {
  if (c < 0x80) {
    Out[Length++] = (char)c;
  } else if (c < 0x800) {
    Out[Length++] = (char)(0xC0 | (c >> 6));
    Out[Length++] = (char)(0x80 | (c & 0x3F));
  } else {
    Out[Length++] = (char)(0xE0 | (c >> 12));
    Out[Length++] = (char)(0x80 | ((c >> 6) & 0x3F));
    Out[Length++] = (char)(0x80 | (c & 0x3F));
  }
}

int main(void) {
  struct termios saved;
  struct termios keys;
  int colour = -1;
  unsigned cell;
  char key;
  tcgetattr(STDIN_FILENO, &saved);
  keys = saved;
  keys.c_lflag &= ~(tcflag_t)(ICANON | ECHO);
  tcsetattr(STDIN_FILENO, TCSANOW, &keys);

  Text("\x1b[?1049h\x1b[0m\x1b[48;5;16m\x1b[H\x1b[2J");
  for (cell = 0; cell < TITLE_SHOWN_CELLS; ++cell) {
    if (TitleColours[cell] != colour) {
      colour = TitleColours[cell];
      Text("\x1b[38;5;");
      Number(Colours256[colour]);
      Text("m");
    }
    Glyph(TitleGlyphs[cell]);
  }
  Text("\x1b[22;1HPress any key to continue\x1b[23;1H");
  if (write(STDOUT_FILENO, Out, Length) < 0) return 1;

  if (read(STDIN_FILENO, &key, 1) < 0) key = 0;
  Length = 0;
  Text("\x1b[0m\x1b[?1049l");
  if (write(STDOUT_FILENO, Out, Length) < 0) return 1;
  tcsetattr(STDIN_FILENO, TCSANOW, &saved);
  return 0;
}
