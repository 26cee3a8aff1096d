#include "platform/posix/locale.hpp"

#include <langinfo.h>

#include <cctype>
#include <clocale>
#include <cstdlib>
#include <string>

namespace {

std::string_view Variable(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

// "UTF-8", "utf8", "UTF8", "utf-8": case and dashes vary from system to system.
bool IsUtf8Codeset(std::string_view codeset) {
  std::string plain;
  for (const char c : codeset) {
    if (c != '-' && c != '_')
      plain += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return plain == "utf8";
}

// "en_US.UTF-8", "C.utf8", "de_DE.UTF-8@euro", and a bare "UTF-8" as macOS sends LC_CTYPE.
bool NamesUtf8(std::string_view name) {
  const auto dot = name.find('.');
  const std::string_view codeset = dot == std::string_view::npos ? name : name.substr(dot + 1);
  return IsUtf8Codeset(codeset.substr(0, codeset.find('@')));
}

}  // namespace

bool IsUtf8Locale(const LocaleSettings& settings) {
  if (IsUtf8Codeset(settings.Codeset)) return true;
  if (settings.LocaleInstalled) return false;
  for (const std::string_view name : {settings.LcAll, settings.LcCtype, settings.Lang}) {
    if (!name.empty()) return NamesUtf8(name);
  }
  return false;
}

bool UseUtf8Locale() {
  // The character set is the one part of the user's locale the game uses; taking only it
  // spares the start-up the reading of a dozen other locale files.
  const bool installed = std::setlocale(LC_CTYPE, "") != nullptr;
  return IsUtf8Locale({.Codeset = nl_langinfo(CODESET),
                       .LocaleInstalled = installed,
                       .LcAll = Variable("LC_ALL"),
                       .LcCtype = Variable("LC_CTYPE"),
                       .Lang = Variable("LANG")});
}
