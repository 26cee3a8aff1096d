// Whether the terminal gets UTF-8: the C library's codeset where the locale is installed, the
// environment's names where it is not.

#include "platform/posix/locale.hpp"

#include <gtest/gtest.h>

#include <array>
#include <string_view>

namespace {

// Runs IsUtf8Locale over a table of made-up settings and compares each answer with the one its row
// expects. The rows form two groups. Where LocaleInstalled is left at its default, the expected
// answer follows Codeset even against the names; where it is false, Codeset stays at kAscii and
// the names decide. The inputs come from the table, so the test needs no particular locale on the
// machine.
struct LocaleCase {
  std::string_view What;
  // Fields a row leaves out keep the defaults of LocaleSettings. Designated initializers must
  // follow its declaration order, so LcAll comes before LcCtype and LcCtype before Lang.
  LocaleSettings Settings;
  bool Utf8;
};

// In the rows for a missing locale this codeset never speaks for UTF-8, so an expected true there
// can only come from a name.
constexpr std::string_view kAscii = "ANSI_X3.4-1968";  // what the C locale reports

// The array's size is deduced from its rows, which is why each one spells out LocaleCase. As an
// example, with LcAll empty and Lang "en_US.UTF-8" the empty name is passed over and Lang gives
// true, while LcAll "C" before the same Lang ends the search with false.
inline constexpr std::array LocaleCaseTable = {
    LocaleCase{"an installed UTF-8 locale", {.Codeset = "UTF-8", .Lang = "C.UTF-8"}, true},
    LocaleCase{"an installed Latin-1 locale",
               {.Codeset = "ISO-8859-1", .Lang = "de_DE.ISO-8859-1"},
               false},
    LocaleCase{"the C locale, installed everywhere", {.Codeset = kAscii, .LcAll = "C"}, false},
    LocaleCase{"nothing set at all", {.Codeset = kAscii}, false},
    LocaleCase{"the codeset in another spelling", {.Codeset = "utf8", .Lang = "C.utf8"}, true},
    // An installed locale's codeset is the truth, whatever the names say.
    LocaleCase{"installed, and its codeset is not UTF-8 though LANG says so",
               {.Codeset = kAscii, .Lang = "en_US.UTF-8"},
               false},
    // Not installed: the first of LC_ALL, LC_CTYPE, LANG that is set decides.
    LocaleCase{"LANG=en_US.UTF-8 missing",
               {.Codeset = kAscii, .LocaleInstalled = false, .Lang = "en_US.UTF-8"},
               true},
    LocaleCase{"LANG=en_US.utf8 missing",
               {.Codeset = kAscii, .LocaleInstalled = false, .Lang = "en_US.utf8"},
               true},
    LocaleCase{"LANG=en_US.UTF8 missing",
               {.Codeset = kAscii, .LocaleInstalled = false, .Lang = "en_US.UTF8"},
               true},
    LocaleCase{"LANG=en_US.utf-8 missing",
               {.Codeset = kAscii, .LocaleInstalled = false, .Lang = "en_US.utf-8"},
               true},
    LocaleCase{"LANG=de_DE.UTF-8@euro missing",
               {.Codeset = kAscii, .LocaleInstalled = false, .Lang = "de_DE.UTF-8@euro"},
               true},
    LocaleCase{"a bare LC_CTYPE=UTF-8, as macOS sends it",
               {.Codeset = kAscii, .LocaleInstalled = false, .LcCtype = "UTF-8"},
               true},
    LocaleCase{"LANG=fr_FR.ISO-8859-15 missing",
               {.Codeset = kAscii, .LocaleInstalled = false, .Lang = "fr_FR.ISO-8859-15"},
               false},
    LocaleCase{"LANG=en_US missing, no codeset named",
               {.Codeset = kAscii, .LocaleInstalled = false, .Lang = "en_US"},
               false},
    LocaleCase{"a name that only contains utf8",
               {.Codeset = kAscii, .LocaleInstalled = false, .Lang = "en_US.utf88"},
               false},
    LocaleCase{"LC_ALL=C over LANG=en_US.UTF-8",
               {.Codeset = kAscii, .LocaleInstalled = false, .LcAll = "C", .Lang = "en_US.UTF-8"},
               false},
    LocaleCase{"LC_ALL=en_US.UTF-8 over LANG=C",
               {.Codeset = kAscii, .LocaleInstalled = false, .LcAll = "en_US.UTF-8", .Lang = "C"},
               true},
    LocaleCase{"an empty LC_ALL counts as unset",
               {.Codeset = kAscii, .LocaleInstalled = false, .LcAll = "", .Lang = "en_US.UTF-8"},
               true},
    LocaleCase{
        "LC_CTYPE=POSIX over LANG=en_US.UTF-8",
        {.Codeset = kAscii, .LocaleInstalled = false, .LcCtype = "POSIX", .Lang = "en_US.UTF-8"},
        false},
    LocaleCase{"LC_CTYPE=C.UTF-8 over LANG=C",
               {.Codeset = kAscii, .LocaleInstalled = false, .LcCtype = "C.UTF-8", .Lang = "C"},
               true},
    LocaleCase{
        "LC_ALL=en_GB.UTF-8 over LC_CTYPE=C",
        {.Codeset = kAscii, .LocaleInstalled = false, .LcAll = "en_GB.UTF-8", .LcCtype = "C"},
        true},
};

TEST(Locale, UsesUtf8WhereTheCodesetOrTheFirstSetNameSaysSo) {
  for (const auto& locale : LocaleCaseTable) {
    // Names the row in a failure's message. EXPECT_EQ does not end the test, so the rows after a
    // failing one still run.
    SCOPED_TRACE(std::string(locale.What));
    EXPECT_EQ(IsUtf8Locale(locale.Settings), locale.Utf8);
  }
}

}  // namespace
