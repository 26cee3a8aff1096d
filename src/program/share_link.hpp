#pragma once
// A shared game's link: the page's address, then "#r=" and the recording, compressed with raw
// deflate (RFC 1951) and written in base64url (RFC 4648 section 5, without padding). The
// fragment never reaches a server: the page reads it in the browser and replays the game. A
// link is input from anyone, so every reader bounds it: at most ShareLinkLimit characters, and
// its recording at most RecordingLimit bytes once inflated, refused as a recording file is.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

inline constexpr std::string_view ShareLinkMark = "#r=";
// The longest link made or read: 256 KiB (a game of a hundred turns takes some 4 KB).
inline constexpr std::size_t ShareLinkLimit = std::size_t{256} << 10;

// Bytes in base64url without padding.
std::string Base64Url(std::string_view bytes);

// Base64url without padding back to its bytes: nothing where the text holds another character
// or has a length no bytes give.
std::optional<std::string> FromBase64Url(std::string_view text);

// The link for the page at `page` to a recording whose deflated bytes are `deflated`.
std::string ShareLink(std::string_view page, std::string_view deflated);

// Whether the text is a link rather than a file's name: an address ("https://", "file://",
// any scheme) with the recording's mark in it.
bool IsShareLink(std::string_view text);

// The deflated bytes a link carries: nothing, with `problem` set, where the link is too long or
// its fragment is not a recording's.
std::optional<std::string> LinkedBytes(std::string_view link, std::string& problem);
