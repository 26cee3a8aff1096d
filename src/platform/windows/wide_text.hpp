#pragma once
// Text between the game's UTF-8 and the UTF-16 that Windows' wide functions take.

#include <string>
#include <string_view>

// The UTF-16 of UTF-8 text; a byte that is not UTF-8 becomes U+FFFD.
std::wstring WideFromUtf8(std::string_view text);

// The UTF-8 of UTF-16 text; a lone surrogate becomes U+FFFD.
std::string Utf8FromWide(std::wstring_view text);
