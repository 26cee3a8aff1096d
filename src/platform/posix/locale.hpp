#pragma once
// The user's locale, as the native devices need it: whether text goes out as UTF-8.

#include <string_view>

// Sets the program's character set from the environment's locale and says whether it is UTF-8.
bool UseUtf8Locale();

// What the answer rests on: the codeset the C library took up, whether the locale the
// environment names is installed, and the environment's locale variables ("" where unset).
struct LocaleSettings {
  std::string_view Codeset = "";
  bool LocaleInstalled = true;
  std::string_view LcAll = "";
  std::string_view LcCtype = "";
  std::string_view Lang = "";
};

// UTF-8 when the codeset says so, or, where the named locale is not installed (common in
// containers), when the first set of LC_ALL, LC_CTYPE and LANG names UTF-8 in any spelling.
bool IsUtf8Locale(const LocaleSettings& settings);
