#include "platform/text/plain_stream.hpp"

#include <algorithm>

#include "console/cp437.hpp"

namespace {

bool IsBlank(std::uint8_t glyph) {
  return glyph == ' ' || glyph == 0 || glyph == 255;
}

// Code page 437's shades, lines and blocks, bytes 176 to 223.
bool IsDrawing(std::uint8_t glyph) {
  return glyph >= 176 && glyph <= 223;
}

}  // namespace

void PlainStream::Take(OutputEvent event) {
  using Kind = OutputEvent::Kind;
  switch (event.What) {
    case Kind::Glyph:
      if (!inPicture_) Glyph(event.Glyph);
      break;
    case Kind::LineEnd:
      if (!inPicture_) LineEnd();
      break;
    case Kind::Clear:
      Clear();
      break;
    case Kind::StepBack:
      StepBack();
      break;
    case Kind::PictureBegins:
      inPicture_ = true;
      break;
    case Kind::PictureEnds:
      inPicture_ = false;
      break;
  }
}

std::string PlainStream::Flush() {
  Commit();
  std::string out;
  out.swap(out_);
  return out;
}

void PlainStream::Glyph(std::uint8_t glyph) {
  if (!lineIsText_ && (IsBlank(glyph) || IsDrawing(glyph))) {
    held_.push_back(static_cast<char>(glyph));
    return;
  }
  Commit();
  Emit(glyph);
}

void PlainStream::LineEnd() {
  if (DropRule()) return;
  Commit();
  out_.push_back('\n');
  wroteAnything_ = true;
  lineIsText_ = false;
}

void PlainStream::Clear() {
  if (!DropRule()) Commit();
  if (lineIsText_) out_.push_back('\n');
  lineIsText_ = false;
  // One empty line stands for the new screen; the stream's start needs none.
  if (wroteAnything_) out_.push_back('\n');
}

void PlainStream::StepBack() {
  if (!held_.empty()) {
    held_.pop_back();
  } else {
    out_ += "\b \b";
  }
}

void PlainStream::Commit() {
  if (held_.empty()) return;
  for (const char c : held_) Emit(static_cast<std::uint8_t>(c));
  held_.clear();
}

bool PlainStream::DropRule() {
  const bool rule = std::any_of(held_.begin(), held_.end(),
                                [](char c) { return IsDrawing(static_cast<std::uint8_t>(c)); });
  if (rule) held_.clear();
  return rule;
}

void PlainStream::Emit(std::uint8_t glyph) {
  if (IsBlank(glyph)) {
    out_.push_back(' ');
  } else if (utf8_) {
    // Every byte goes out as its glyph, so no byte of a name or a file acts as a control code.
    AppendGlyphAsUtf8(out_, glyph);
  } else {
    out_.push_back(Cp437AsciiTable[glyph]);
  }
  lineIsText_ = true;
  wroteAnything_ = true;
}
