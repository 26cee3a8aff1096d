#include "savegame/save_format.hpp"

#include <algorithm>
#include <array>
#include <optional>

#include "console/numbers.hpp"

namespace {

constexpr char kCarriageReturn = 13;
constexpr char kLineFeed = 10;
constexpr int kEndOfData = 26;  // a byte 26 ends the file's data for the reader
constexpr std::size_t kTailLength = 140;
constexpr std::size_t kNumberTextLimit = 32;

void AppendLine(std::string& file, std::string_view line) {
  file += line;
  file += kCarriageReturn;
  file += kLineFeed;
}

// The file's bytes through a buffer; a line at most is ever held, by the caller.
struct ByteStream {
  BufferedBytes Bytes;
  std::size_t Limit;
  std::size_t Taken = 0;  // bytes taken from the start of the file
  bool Ended = false;
  bool TooLarge = false;
  bool Failed = false;  // a fill could not read the bytes
  int Line = 1;         // counted by the CRs taken so far
};

// The bytes ahead that may still be taken, within the limit; empty once the data have ended
// (end of file, an error, or the limit reached).
std::string_view Ahead(ByteStream& in) {
  if (in.Ended) return {};
  if (in.Taken == in.Limit) {
    in.TooLarge = true;
    in.Ended = true;
    return {};
  }
  const std::string_view ahead = in.Bytes.Ahead();
  if (ahead.empty()) {
    in.Failed = in.Bytes.Failed();
    in.Ended = true;
  }
  return ahead.substr(0, in.Limit - in.Taken);
}

// The next byte without taking it; -1 once the data have ended (end of file, byte 26, an
// error, or the limit reached).
int Peek(ByteStream& in) {
  const std::string_view ahead = Ahead(in);
  if (ahead.empty()) return -1;
  const int byte = static_cast<unsigned char>(ahead.front());
  if (byte == kEndOfData) {
    in.Ended = true;
    return -1;
  }
  return byte;
}

void TakeBytes(ByteStream& in, std::size_t count) {
  in.Bytes.Take(count);
  in.Taken += count;
}

// Takes the byte that Peek has just shown.
void Take(ByteStream& in) {
  if (in.Bytes.Ahead().front() == kCarriageReturn) ++in.Line;
  TakeBytes(in, 1);
}

// Takes the bytes ahead up to the first for which `stops` holds, all at once: a line of many
// megabytes is passed over at the speed of memory.
template <typename Stop>
void TakeUntil(ByteStream& in, Stop stops) {
  const std::string_view ahead = Ahead(in);
  const auto end = std::find_if(ahead.begin(), ahead.end(), stops);
  TakeBytes(in, static_cast<std::size_t>(end - ahead.begin()));
}

// Takes the bytes before the next CR or byte 26 that the buffer holds, at most up to the limit.
void TakeOrdinaryBytes(ByteStream& in) {
  TakeUntil(in, [](char c) { return c == kCarriageReturn || c == static_cast<char>(kEndOfData); });
}

enum class LineFeedAfter { Taken, LeftUnread };

// Everything up to and including the next CR, and an LF directly after it unless the line is
// the file's last.
void SkipRestOfLine(ByteStream& in, LineFeedAfter lineFeed = LineFeedAfter::Taken) {
  int byte = Peek(in);
  while (byte >= 0 && byte != kCarriageReturn) {
    TakeOrdinaryBytes(in);
    byte = Peek(in);
  }
  if (byte != kCarriageReturn) return;
  Take(in);
  if (lineFeed == LineFeedAfter::Taken && Peek(in) == kLineFeed) Take(in);
}

std::string ReadTextField(ByteStream& in, LineFeedAfter lineFeed = LineFeedAfter::Taken) {
  std::string text;
  for (int byte = Peek(in); byte >= 0 && byte != kCarriageReturn && text.size() < SavedTextLimit;
       byte = Peek(in)) {
    text.push_back(static_cast<char>(byte));
    Take(in);
  }
  SkipRestOfLine(in, lineFeed);
  return text;
}

int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// "$" and hexadecimal digits: all 32 bits may be used, read as two's complement.
std::optional<std::uint32_t> HexadecimalBits(std::string_view digits) {
  if (digits.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (const char c : digits) {
    const int digit = HexDigitValue(c);
    if (digit < 0) return std::nullopt;
    value = value * 16 + static_cast<std::uint64_t>(digit);
    if (value > 0xFFFFFFFFU) return std::nullopt;
  }
  return static_cast<std::uint32_t>(value);
}

// Decimal digits whose value, with its sign, lies in the signed 32-bit range.
std::optional<std::uint32_t> DecimalBits(std::string_view digits, bool negative) {
  const auto magnitude = DecimalNumber(digits, negative ? 0x80000000U : 0x7FFFFFFFU);
  if (!magnitude) return std::nullopt;
  return static_cast<std::uint32_t>(*magnitude);
}

// An optional sign, then decimal digits or "$" and hexadecimal digits; the low 16 bits.
std::optional<std::int16_t> NumberValue(std::string_view text) {
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  const bool hexadecimal = !text.empty() && text.front() == '$';
  if (hexadecimal) text.remove_prefix(1);
  const std::optional<std::uint32_t> bits =
      hexadecimal ? HexadecimalBits(text) : DecimalBits(text, negative);
  if (!bits) return std::nullopt;
  // Negation on unsigned bits wraps, so "-$80000000" is defined and gives 0.
  const std::uint32_t value = negative ? 0U - *bits : *bits;
  return Wrap16(value);
}

// Takes the bytes 0-32 but CR and 26 that the buffer holds, at most up to the limit.
void TakeBlanks(ByteStream& in) {
  TakeUntil(in, [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte > ' ' || byte == kCarriageReturn || byte == kEndOfData;
  });
}

// Reads a number field into `value`; false when its text breaks the rules, with `line` set.
bool ReadNumberField(ByteStream& in, std::int16_t& value, int& line) {
  int byte = Peek(in);
  while (byte >= 0 && byte <= ' ') {
    if (byte == kCarriageReturn) {
      Take(in);
    } else {
      TakeBlanks(in);
    }
    byte = Peek(in);
  }
  value = 0;
  if (byte < 0) return true;  // no number before the end of the data: 0
  line = in.Line;
  std::string text;
  while (byte > ' ' && text.size() < kNumberTextLimit) {
    text.push_back(static_cast<char>(byte));
    Take(in);
    byte = Peek(in);
  }
  SkipRestOfLine(in);
  const std::optional<std::int16_t> number = NumberValue(text);
  if (!number) return false;
  value = *number;
  return true;
}

}  // namespace

std::string SaveFileText(const SavedCampaign& campaign) {
  std::string file;
  AppendLine(file, campaign.FirstName);
  AppendLine(file, campaign.ShipName);
  for (const std::int16_t number :
       {campaign.Score, campaign.Experience, campaign.Level, campaign.MaxShields, campaign.Shields,
        campaign.WeaponLevel, campaign.Torpedoes}) {
    AppendLine(file, DecimalText(number));
  }
  AppendLine(file, campaign.Code);
  file.append(kTailLength, ' ');
  return file;
}

ReadOutcome ReadSaveBytes(const ByteFill& fill, std::size_t limit) {
  ByteStream in{.Bytes = BufferedBytes(fill), .Limit = limit};
  ReadOutcome outcome;
  SavedCampaign& c = outcome.Campaign;
  c.FirstName = ReadTextField(in);
  c.ShipName = ReadTextField(in);
  bool numbersGood = true;
  for (std::int16_t* number : {&c.Score, &c.Experience, &c.Level, &c.MaxShields, &c.Shields,
                               &c.WeaponLevel, &c.Torpedoes}) {
    numbersGood = ReadNumberField(in, *number, outcome.Line);
    if (!numbersGood) break;
  }
  if (numbersGood) c.Code = ReadTextField(in, LineFeedAfter::LeftUnread);
  if (in.Failed) {
    outcome.What = ReadOutcome::Result::Unreadable;
  } else if (in.TooLarge) {
    outcome.What = ReadOutcome::Result::TooLarge;
  } else if (!numbersGood) {
    outcome.What = ReadOutcome::Result::NotANumber;
  }
  if (outcome.What != ReadOutcome::Result::Loaded) outcome.Campaign = {};
  return outcome;
}
