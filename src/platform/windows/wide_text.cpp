/*
 * Converts in two passes, one to measure and one to fill; empty text, text longer than INT_MAX
 * bytes or a failed measurement gives an empty string.
 */
#include "platform/windows/wide_text.hpp"

#include <windows.h>

#include <climits>

std::wstring WideFromUtf8(std::string_view text) {
  if (text.empty() || text.size() > INT_MAX) return {};
  const int length = static_cast<int>(text.size());
  const int wide = MultiByteToWideChar(CP_UTF8, 0, text.data(), length, nullptr, 0);
  std::wstring result(static_cast<std::size_t>(wide), L'\0');
  if (wide > 0) MultiByteToWideChar(CP_UTF8, 0, text.data(), length, result.data(), wide);
  return result;
}
