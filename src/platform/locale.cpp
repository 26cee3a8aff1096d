#include "platform/locale.hpp"

#include <langinfo.h>

#include <clocale>
#include <cstring>

bool UseUtf8Locale() {
  std::setlocale(LC_ALL, "");
  return std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
}
