#include "recording/recording_writer.hpp"

#include "recording/recording_text.hpp"

namespace {

// Counts the "keys " in front as well. A line may run past it by part of its last key's text,
// since the length is checked after a key is written.
constexpr std::size_t kKeysLineLength = 72;
// A file's bytes are written a line of the file at a time, a long one in pieces of this size.
constexpr std::size_t kDataPiece = 256;
constexpr std::uint8_t kEnter = 13;

std::string Hex8(std::uint32_t value) {
  static constexpr std::string_view kDigits = "0123456789abcdef";
  std::string text(8, '0');
  // Fills from the right, four bits at a time, so leading zeros stay: 0x1a2b gives "00001a2b".
  for (std::size_t i = 8; i-- > 0; value >>= 4U) text[i] = kDigits[value & 15U];
  return text;
}

std::string CheckpointText(const Checkpoint& c) {
  return "level " + std::to_string(c.Level) + " score " + std::to_string(c.Score) + " state " +
         Hex8(c.State);
}

std::string TextLine(std::string_view word, std::string_view bytes) {
  std::string line(word);
  // Without bytes the line is the bare word, with no blank at its end.
  if (!bytes.empty()) line += ' ';
  AppendByteText(line, bytes);
  return line;
}

std::string NameLine(std::string_view word, std::string_view name) {
  std::string line(word);
  line += ' ';
  AppendNameText(line, name);
  return line;
}

std::string RowText(const ScreenPicture& screen, int row) {
  std::string glyphs;
  for (int column = 0; column < Screen::Columns; ++column) {
    glyphs.push_back(static_cast<char>(screen.At(row, column).Glyph));
  }
  // Trailing spaces are cut, or AppendByteText would bracket them. A blank row finds npos and
  // becomes the word "screen" alone.
  const std::size_t end = glyphs.find_last_not_of(' ');
  glyphs.resize(end == std::string::npos ? 0 : end + 1);
  return TextLine("screen", glyphs);
}

std::string ColourText(const ScreenPicture& screen, int row) {
  static constexpr std::string_view kDigits = "0123456789abcdef";
  std::string line = "colours ";
  for (int column = 0; column < Screen::Columns; ++column) {
    line.push_back(kDigits[screen.At(row, column).Colour & 15U]);
  }
  return line;
}

}  // namespace

RecordingWriter::RecordingWriter(RecordingOutput& output, const RecordingHeader& header)
    : output_(output) {
  Line(std::string(RecordingFormatName) + " " + std::to_string(RecordingVersion));
  Line("program " + header.Program);
  Line("seed " + std::to_string(header.Seed));
  if (header.Daily) Line("daily " + DateText(*header.Daily));
}

void RecordingWriter::Line(std::string text) {
  EndKeys();
  text += '\n';
  output_.Write(text);
}

void RecordingWriter::EndKeys() {
  if (keysLength_ == 0) return;
  // Zero marks the line closed, so a second call writes no empty line.
  keysLength_ = 0;
  output_.Write("\n");
}

void RecordingWriter::Key(KeyEvent key) {
  std::string text = keysLength_ == 0 ? "keys " : "";
  AppendKeyText(text, key);
  output_.Write(text);
  keysLength_ += text.size();
  if ((!key.Extended && key.Code == kEnter) || keysLength_ >= kKeysLineLength) EndKeys();
}

void RecordingWriter::Turn(const Checkpoint& checkpoint) {
  Line("turn " + std::to_string(checkpoint.Turn) + " " + CheckpointText(checkpoint));
}

void RecordingWriter::Load(std::string_view name) {
  Line(NameLine("load", name));
}

void RecordingWriter::Refused(std::string_view reason) {
  Line(TextLine("refused", reason));
}

void RecordingWriter::Data(std::string_view bytes) {
  while (!bytes.empty()) {
    std::size_t piece = bytes.find('\n');
    // The newline stays with its piece: "ab\ncd" goes as "ab\n" and "cd". A line of 600 bytes with
    // no newline goes as 256, 256 and 88.
    piece = piece == std::string_view::npos ? bytes.size() : piece + 1;
    if (piece > kDataPiece) piece = kDataPiece;
    Line(TextLine("data", bytes.substr(0, piece)));
    bytes.remove_prefix(piece);
  }
}

void RecordingWriter::EndOfFile() {
  Line("eof");
}

void RecordingWriter::Unreadable(std::string_view reason) {
  Line(TextLine("unreadable", reason));
}

void RecordingWriter::Save(std::string_view name) {
  Line(NameLine("save", name));
}

void RecordingWriter::End(GameEnd how, int status, int shows, const Checkpoint& last,
                          const ScreenPicture& screen) {
  // As the shell takes a status: Windows' are 32-bit words (0xC000013A).
  std::string line = "end " + std::string(GameEndName(how)) + " status " +
                     std::to_string(static_cast<std::uint32_t>(status));
  if (shows >= 0) line += " shows " + std::to_string(shows);
  Line(line + " turns " + std::to_string(last.Turn) + " " + CheckpointText(last));
  for (int row = 0; row < Screen::Rows; ++row) Line(RowText(screen, row));
  for (int row = 0; row < Screen::Rows; ++row) Line(ColourText(screen, row));
  Line("cursor " + std::to_string(screen.CursorRow) + " " + std::to_string(screen.CursorColumn));
}
