#pragma once
// The console's output as a plain stream of text, for screen readers, braille displays,
// terminals that cannot move the cursor, and transcripts: every character in the order it was
// written, a line end as a newline, a cleared screen as an empty line, the line editor's erase
// as backspace-space-backspace, and nothing else: no colour, no cursor movement, no escape
// sequence. A long line is never broken where the screen would wrap it.
//
// Art says nothing in words, so it stays out: what the game marks as a picture, and a line
// written in one go that holds nothing but box drawing and blanks (the rules of a frame).
// Plain code with no terminal in it, so tests feed it events directly.

#include <cstdint>
#include <string>

#include "console/console.hpp"

class PlainStream {
 public:
  // Utf8 writes each byte as its code page 437 character in UTF-8; otherwise as its ASCII
  // stand-in.
  explicit PlainStream(bool utf8) : utf8_(utf8) {}

  void Take(OutputEvent event);
  // The bytes ready to go out, forgotten here. Called before every wait, so the line so far
  // goes out with them: what the player is to read is never held back.
  std::string Flush();

 private:
  void Glyph(std::uint8_t glyph);
  void LineEnd();
  void Clear();
  void StepBack();
  // Lets the held opening of the line go out: from here on the line is text.
  void Commit();
  // Drops the held opening when it is a rule of box drawing; true when it was one.
  bool DropRule();
  void Emit(std::uint8_t glyph);

  bool utf8_;
  std::string out_;
  // The opening of the current line while it holds only blanks and box drawing (code page
  // 437 bytes), not yet out: a rule of a frame is left out whole, with its line end.
  std::string held_;
  bool lineIsText_ = false;  // something of the current line has gone out
  bool wroteAnything_ = false;
  bool inPicture_ = false;
};
