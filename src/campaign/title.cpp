/*
 * Builds the title picture at compile time from readable rows and draws it on the console. Each
 * row pairs a UTF-8 drawing with a string of colour digits; BuildTitlePicture turns them into one
 * flat image with two bytes a cell, a code page 437 character and then its colour code.
 * Compile-time checks look at the rows before the image is built and at the image afterwards, so a
 * slip in the drawing stops the build. ShowTitle then walks the shown cells in order and relies on
 * the screen's wrap to form the rows.
 */
#include "campaign/title.hpp"

#include <string_view>

#include "console/cp437.hpp"

namespace {

constexpr std::size_t kColumns = 80;
constexpr std::size_t kRows = 19;  // 18 full rows and the 56 shown cells of the 19th

// One row of the picture as it is drawn: the characters (printable ASCII and box drawing,
// in UTF-8) and under them one colour a character, in hexadecimal ("7" grey, "F" white).
struct TitleRow {
  // Box-drawing characters take three bytes each, so the size of this string is not its width: a
  // row of 80 of them is 240 bytes long.
  std::string_view Drawing;
  // One byte a cell, so here the size is the width, and BuildTitlePicture counts its cells by this
  // string.
  std::string_view Colours;
};

// clang-format off
constexpr std::array<TitleRow, kRows> kTitleRows = {{
    {.Drawing = R"(╔══════════════════════════════════════════════════════════════════════════════╗)",
     .Colours = R"(77777777777777777777777777777777777777777777777777777777777777777777777777777777)"},
    {.Drawing = R"(║   .          *            .               +           .         *         .  ║)",
     .Colours = R"(777787777777777F7777777777778777777777777777B777777777778777777777F7777777778777)"},
    {.Drawing = R"(║    +       ╔══════╗  ╔══════╗  ╔════╗  ╔══════╗  ╔════╗  ╔══════╗     .      ║)",
     .Colours = R"(77777B7777777FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF7777787777777)"},
    {.Drawing = R"(║        .   ║ ╔════╝  ║ ╔══╗ ║  ╚╗  ╔╝  ║ ╔════╝  ╚╗  ╔╝  ║ ╔════╝         *  ║)",
     .Colours = R"(7777777778777EEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEE777777777F777)"},
    {.Drawing = R"(║  .         ║ ║       ║ ╚══╝ ║   ║  ║   ║ ╚════╗   ║  ║   ║ ╚════╗      +     ║)",
     .Colours = R"(7778777777777EEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEE777777B777777)"},
    {.Drawing = R"(║      *     ║ ║       ║ ╔═╗ ╔╝   ║  ║   ╚════╗ ║   ║  ║   ╚════╗ ║    .       ║)",
     .Colours = R"(7777777F77777CCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCC7777877777777)"},
    {.Drawing = R"(║   .        ║ ╚════╗  ║ ║ ║ ╚╗  ╔╝  ╚╗  ╔════╝ ║  ╔╝  ╚╗  ╔════╝ ║          . ║)",
     .Colours = R"(7777877777777CCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCC7777777777877)"},
    {.Drawing = R"(║         +  ╚══════╝  ╚═╝ ╚══╝  ╚════╝  ╚══════╝  ╚════╝  ╚══════╝       .    ║)",
     .Colours = R"(7777777777B774444444444444444444444444444444444444444444444444444447777777877777)"},
    {.Drawing = R"(║      .                       *                .            .       .--.      ║)",
     .Colours = R"(7777777877777777777777777777777F7777777777777777877777777777787777777CCCC7777777)"},
    {.Drawing = R"(║   +           ───────  S T A R S H I P   C O M B A T  ───────   --(    )--   ║)",
     .Colours = R"(7777B777777777773333333BBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBB333333377766C4444C667777)"},
    {.Drawing = R"(║          .           *                 .              +            `--'    * ║)",
     .Colours = R"(77777777777877777777777F77777777777777777877777777777777B77777777777744447777F77)"},
    {.Drawing = R"(║             ┌─────┐          .                   .           *    ╔════╗  .  ║)",
     .Colours = R"(77777777777777BBBBBBB777777777787777777777777777777877777777777F7777AAAAAA778777)"},
    {.Drawing = R"(║       ┌─────┴─────┴──────────────────────\         .             ╔╩═══╗║   + ║)",
     .Colours = R"(7777777777777777777777777777777777777777777777777777787777777777777AAAAAA2777B77)"},
    {.Drawing = R"(║ ~~-=══╡  o  o  o   CRISIS   o  o  o  o  o >══ - - - - - - - - -* ║ ## ║║     ║)",
     .Colours = R"(7744CE77777E77E77E777FFFFFF777E77E77E77E77E7799CCCCCCCCCCCCCCCCCCE7AA22AA2777777)"},
    {.Drawing = R"(║       └─────┬─────┬──────────────────────/               *       ║ ## ╠╝     ║)",
     .Colours = R"(77777777777777777777777777777777777777777777777777777777777F7777777AA22AA2777777)"},
    {.Drawing = R"(║             └─────┘                              .               ╚════╝    . ║)",
     .Colours = R"(77777777777777BBBBBBB7777777777777777777777777777778777777777777777AAAAAA7777877)"},
    {.Drawing = R"(║     .           *               .           .              +         *       ║)",
     .Colours = R"(777777877777777777F777777777777777877777777777877777777777777B777777777F77777777)"},
    {.Drawing = R"(╚══════════════════════════════════════════════════════════════════════════════╝)",
     .Colours = R"(77777777777777777777777777777777777777777777777777777777777777777777777777777777)"},
    {.Drawing = R"(  The Federation's last hope is a Crisis type spaceship.)",
     .Colours = R"(77FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF)"},
}};
// clang-format on

// The code page 437 byte of the UTF-8 character at the start of text, and its length in
// text. A character outside code page 437 gives byte 0, which the checks below refuse.
struct DecodedCharacter {
  std::uint8_t Byte;
  // The number of bytes to step over. It is at least 1 even when decoding fails, so loops that
  // advance by it come to an end.
  std::size_t Length;
};

// The text must not be empty, since its first byte is read unchecked. Callers stop at the end of
// the string or rely on the row check.
constexpr DecodedCharacter DecodeCharacter(std::string_view text) {
  const auto lead = static_cast<std::uint8_t>(text[0]);
  if (lead < 0x80) return {lead, 1};
  // The picture's characters outside ASCII are all three bytes long: 1110xxxx 10xxxxxx 10xxxxxx.
  if ((lead & 0xF0U) != 0xE0U || text.size() < 3) return {0, 1};
  const auto second = static_cast<std::uint8_t>(text[1]);
  const auto third = static_cast<std::uint8_t>(text[2]);
  // "═" is the bytes E2 95 90: 2 << 12, 15 hex << 6 and 10 hex join to U+2550, which the lookup
  // turns into byte 205.
  const char32_t character = ((lead & 0x0FU) << 12U) | ((second & 0x3FU) << 6U) | (third & 0x3FU);
  return {Cp437FromUnicode(character).value_or(0), 3};
}
static_assert(DecodeCharacter("┌").Byte == 218 && DecodeCharacter("─").Byte == 196);
static_assert(DecodeCharacter("│").Byte == 179 && DecodeCharacter("┘").Byte == 217);
static_assert(DecodeCharacter("═").Byte == 205 && DecodeCharacter("╬").Byte == 206);
// "█" decodes well, but 219 lies just past the box-drawing range, so ShownCellsArePrintable would
// still refuse it in the picture.
static_assert(DecodeCharacter("█").Byte == 219 && DecodeCharacter("A").Byte == 'A');
// The euro sign is three bytes long too, so this tests the failed lookup and not the early return
// for other lengths.
static_assert(DecodeCharacter("€").Byte == 0);

// Digits "1" to "9" stand for themselves as characters, so "7" gives 55. Letters give ten times
// their value plus 8: "A" is 108 and "F" is 158, which still fits a byte. "0" and lower-case
// letters have no code.
constexpr std::uint8_t CodeOfColourDigit(char digit) {
  if (digit >= '1' && digit <= '9') return static_cast<std::uint8_t>(digit);  // "1" is 49
  if (digit >= 'A' && digit <= 'F') return static_cast<std::uint8_t>(10 * (digit - 'A' + 10) + 8);
  return 0;  // no code: the checks below refuse it
}

constexpr std::size_t CharacterCount(std::string_view text) {
  std::size_t count = 0;
  for (std::size_t i = 0; i < text.size(); i += DecodeCharacter(text.substr(i)).Length) ++count;
  return count;
}

// BuildTitlePicture takes one character for each colour digit, so both strings must have the same
// width. Otherwise characters and colours would drift apart, or a short row would pull later rows
// to the left. The last row's width is what remains after 18 rows of 80: 1496 - 1440 = 56.
constexpr bool RowsFillTheShownCells() {
  for (std::size_t row = 0; row < kRows; ++row) {
    const std::size_t width = row + 1 < kRows ? kColumns : TitleShownCells - (kRows - 1) * kColumns;
    const TitleRow& line = kTitleRows[row];
    if (CharacterCount(line.Drawing) != width || line.Colours.size() != width) return false;
  }
  return true;
}
static_assert(RowsFillTheShownCells(), "every row is 80 characters, the last one 56");

constexpr TitleImage BuildTitlePicture() {
  TitleImage picture{};
  std::size_t cell = 0;
  for (const TitleRow& line : kTitleRows) {
    std::size_t at = 0;
    for (const char colour : line.Colours) {
      const DecodedCharacter character = DecodeCharacter(line.Drawing.substr(at));
      at += character.Length;
      // The character goes to the even byte and the colour code to the odd one after it. Row 1,
      // column 1 is cell 81 and fills bytes 162 and 163.
      picture[2 * cell] = character.Byte;
      picture[2 * cell + 1] = CodeOfColourDigit(colour);
      ++cell;
    }
  }
  // The cells that are never drawn: spaces in white.
  for (; cell < TitleCells; ++cell) {
    picture[2 * cell] = ' ';
    picture[2 * cell + 1] = CodeOfColourDigit('F');
  }
  return picture;
}

constexpr std::uint8_t GlyphAt(const TitleImage& picture, std::size_t cell) {
  return picture[2 * cell];
}
constexpr std::uint8_t CodeAt(const TitleImage& picture, std::size_t cell) {
  return picture[2 * cell + 1];
}

// Printable ASCII and the box-drawing characters only: one screen position a cell.
constexpr bool ShownCellsArePrintable(const TitleImage& picture) {
  for (std::size_t cell = 0; cell < TitleShownCells; ++cell) {
    // A character that failed to decode is byte 0, outside both ranges, so it is caught here.
    const std::uint8_t glyph = GlyphAt(picture, cell);
    const bool ascii = glyph >= 32 && glyph <= 126;
    const bool box = glyph >= 179 && glyph <= 218;
    if (!ascii && !box) return false;
  }
  return true;
}

// ShowTitle accepts a cell without a colour and keeps the one before it. This picture is held to a
// stricter rule: every shown cell names its own.
constexpr bool ShownCellsCarryCodes(const TitleImage& picture) {
  for (std::size_t cell = 0; cell < TitleShownCells; ++cell) {
    if (ColourOfTitleCode(CodeAt(picture, cell)) < 0) return false;
  }
  return true;
}

constexpr bool HiddenCellsAreWhiteSpaces(const TitleImage& picture) {
  for (std::size_t cell = TitleShownCells; cell < TitleCells; ++cell) {
    if (GlyphAt(picture, cell) != ' ' ||
        ColourOfTitleCode(CodeAt(picture, cell)) != ColourNumber(Colour::White)) {
      return false;
    }
  }
  return true;
}

}  // namespace

// A constexpr object at namespace scope has internal linkage by default; extern makes this one
// visible to other source files. Being constexpr, it can still be read by the checks below.
extern constexpr TitleImage TitlePicture = BuildTitlePicture();

static_assert(ShownCellsArePrintable(TitlePicture));
static_assert(ShownCellsCarryCodes(TitlePicture));
static_assert(ColourOfTitleCode(CodeAt(TitlePicture, 0)) == ColourNumber(Colour::LightGrey),
              "the picture starts in grey");
// ShowTitle sets no colour after the last shown cell, so that cell's colour is also the prompt's.
static_assert(ColourOfTitleCode(CodeAt(TitlePicture, TitleShownCells - 1)) ==
                  ColourNumber(Colour::White),
              "the prompt under the picture is white");
static_assert(HiddenCellsAreWhiteSpaces(TitlePicture));

void ShowTitle(Game& game) {
  ShowTitle(game, TitlePicture);
}

void ShowTitle(Game& game, const TitleImage& picture) {
  auto& io = game.Console;
  // Holds the last colour seen, so a cell whose code gives a negative number is drawn like the one
  // before it. Until a cell names a colour, 0 is used.
  int colour = 0;
  // The full rows are the picture; the part row under them is its caption, which is text.
  constexpr std::size_t captionStart = TitleShownCells - TitleShownCells % kColumns;
  io.BeginPicture();
  for (std::size_t cell = 0; cell < TitleShownCells; ++cell) {
    // The caption starts at cell 1496 - 56 = 1440. The switch happens inside the loop, so it needs
    // a part row: with a whole number of rows, captionStart would equal TitleShownCells and this
    // line would never be true.
    if (cell == captionStart) io.EndPicture();
    const int coded = ColourOfTitleCode(CodeAt(picture, cell));
    if (coded >= 0) colour = coded;
    io.SetTextColour(colour);
    // The screen wraps after column 80, which lays the cells out in rows.
    io.WriteText(static_cast<char>(GlyphAt(picture, cell)));
  }
  // The caption stops at column 56, so the first line end finishes its row and the other two leave
  // two blank rows above the prompt.
  io.WriteLine();
  io.WriteLine();
  io.WriteLine();
  io.WriteLine("Press any key to continue");
  game.State.LastKey = io.GetKey();
}
