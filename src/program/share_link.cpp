#include "program/share_link.hpp"

#include <array>
#include <cstdint>

namespace {

constexpr std::string_view kAlphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

// Each character's six bits, or -1 for a character not of the alphabet.
constexpr std::array<int, 256> kSextets = [] {
  std::array<int, 256> sextets{};
  sextets.fill(-1);
  for (std::size_t i = 0; i < kAlphabet.size(); ++i) {
    sextets[static_cast<unsigned char>(kAlphabet[i])] = static_cast<int>(i);
  }
  return sextets;
}();

bool IsSchemeCharacter(char c, bool first) {
  const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
  return letter || (!first && ((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.'));
}

}  // namespace

std::string Base64Url(std::string_view bytes) {
  std::string text;
  text.reserve((bytes.size() * 4 + 2) / 3);
  std::uint32_t bits = 0;
  int count = 0;
  for (const char c : bytes) {
    bits = (bits << 8U) | static_cast<unsigned char>(c);
    count += 8;
    while (count >= 6) {
      count -= 6;
      text += kAlphabet[(bits >> static_cast<unsigned>(count)) & 63U];
    }
  }
  if (count > 0) text += kAlphabet[(bits << static_cast<unsigned>(6 - count)) & 63U];
  return text;
}

std::optional<std::string> FromBase64Url(std::string_view text) {
  if (text.size() % 4 == 1) return std::nullopt;  // six bits alone make no byte
  std::string bytes;
  bytes.reserve(text.size() * 3 / 4);
  std::uint32_t bits = 0;
  int count = 0;
  for (const char c : text) {
    const int sextet = kSextets[static_cast<unsigned char>(c)];
    if (sextet < 0) return std::nullopt;
    bits = ((bits << 6U) | static_cast<std::uint32_t>(sextet)) & 0xFFFFFFU;
    count += 6;
    if (count >= 8) {
      count -= 8;
      bytes += static_cast<char>((bits >> static_cast<unsigned>(count)) & 255U);
    }
  }
  return bytes;
}

std::string ShareLink(std::string_view page, std::string_view deflated) {
  std::string link(page);
  link += ShareLinkMark;
  link += Base64Url(deflated);
  return link;
}

bool IsShareLink(std::string_view text) {
  const std::size_t colon = text.find("://");
  if (colon == std::string_view::npos || colon == 0) return false;
  for (std::size_t i = 0; i < colon; ++i) {
    if (!IsSchemeCharacter(text[i], i == 0)) return false;
  }
  return text.find(ShareLinkMark) != std::string_view::npos;
}

std::optional<std::string> LinkedBytes(std::string_view link, std::string& problem) {
  if (link.size() > ShareLinkLimit) {
    problem = "the link is " + std::to_string(link.size()) +
              " characters long; a link holds at most " + std::to_string(ShareLinkLimit) +
              " (256 KiB)";
    return std::nullopt;
  }
  const std::size_t mark = link.find(ShareLinkMark);
  if (mark == std::string_view::npos) {
    problem = "the link carries no recording: it has no \"#r=\"";
    return std::nullopt;
  }
  auto bytes = FromBase64Url(link.substr(mark + ShareLinkMark.size()));
  if (!bytes || bytes->empty()) {
    problem =
        "the link's recording (after \"#r=\") is not base64url: it holds a character "
        "other than A-Z, a-z, 0-9, - and _, or is cut short";
    return std::nullopt;
  }
  return bytes;
}
