#include "platform/locale.hpp"

#include <langinfo.h>

#include <clocale>
#include <cstring>

bool UseUtf8Locale() {
  // The character set is the one part of the user's locale the game uses; taking only it
  // spares the start-up the reading of a dozen other locale files.
  std::setlocale(LC_CTYPE, "");
  return std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
}
