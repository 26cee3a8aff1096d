#include "platform/windows/windows_names.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr const char* kDevice = "Windows keeps this name for a device";
constexpr const char* kCharacter = "A Windows file name holds none of \\ / : * ? \" < > |";

TEST(WindowsNames, DeviceNamesAndForbiddenCharactersAreRefusedWithTheReason) {
  const struct {
    std::string Name;
    std::string Problem;
  } cases[] = {
      {"Anna.OXL", ""},
      {".OXL", ""},
      {"caf\xC3\xA9.OXL", ""},
      {"CONSOLE.OXL", ""},
      {"COM0.OXL", ""},
      {"COM10.OXL", ""},
      {"LPT.OXL", ""},
      {"NULL.OXL", ""},
      {"my con.OXL", ""},
      {"CON.OXL", kDevice},
      {"con.OXL", kDevice},
      {"Prn.OXL", kDevice},
      {"AUX.OXL", kDevice},
      {"nul.OXL", kDevice},
      {"COM1.OXL", kDevice},
      {"com9.OXL", kDevice},
      {"LPT1.OXL", kDevice},
      {"lpt9.OXL", kDevice},
      {"COM\xC2\xB2.OXL", kDevice},  // COM and a superscript two, which code page 437 can type
      {"LPT\xC2\xB9.OXL", kDevice},
      {"CONIN$", kDevice},  // the console's input and output, as --record or --replay name them
      {"CONOUT$", kDevice},
      {"conout$", kDevice},
      {"CONIN$.OXL", kDevice},
      {"CONOUT$ .OXL", kDevice},
      {"CONIN.OXL", ""},
      {"CONOUT$X.OXL", ""},
      {"CON.X.OXL", kDevice},  // with an extension of its own
      {"CON .OXL", kDevice},   // blanks before the dot count for nothing
      {"NUL  .TXT.OXL", kDevice},
      {"a\\b.OXL", kCharacter},
      {"a/b.OXL", kCharacter},
      {"C:x.OXL", kCharacter},
      {"*.OXL", kCharacter},
      {"what?.OXL", kCharacter},
      {"\"q\".OXL", kCharacter},
      {"<a>.OXL", kCharacter},
      {"a|b.OXL", kCharacter},
      {"CON:.OXL", kCharacter},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(WindowsNameProblem(c.Name), c.Problem) << c.Name;
  }
}

TEST(WindowsNames, TheReasonsArePlainAscii) {
  for (const std::string name : {"CON.OXL", "a*b.OXL"}) {
    const std::string problem = WindowsNameProblem(name);
    // An empty reason would pass the loop below without a single check.
    ASSERT_FALSE(problem.empty());
    for (const char c : problem) EXPECT_TRUE(c >= 32 && c < 127) << problem;
  }
}

TEST(WindowsNames, APathSplitsAfterItsLastSeparatorAndItsPartsJoinAgain) {
  const struct {
    std::string Path;
    std::string Folder;
    std::string Name;
  } cases[] = {
      {"game.crec", "", "game.crec"},
      {"runs\\game.crec", "runs\\", "game.crec"},
      {"runs/old/game.crec", "runs/old/", "game.crec"},
      {"C:\\Users\\Anna\\game.crec", "C:\\Users\\Anna\\", "game.crec"},
      {"\\game.crec", "\\", "game.crec"},  // in the drive's top folder
      {"C:game.crec", "C:", "game.crec"},  // in the drive's current folder
      {"\\\\server\\share\\g.crec", "\\\\server\\share\\", "g.crec"},
      {"runs\\", "runs\\", ""},
      {"runs\\CON", "runs\\", "CON"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Path);
    const PathParts parts = SplitPath(c.Path);
    EXPECT_EQ(parts.Folder, c.Folder);
    EXPECT_EQ(parts.Name, c.Name);
    // For C:game.crec the join must put no backslash after the colon, since C:\game.crec is
    // another file, in the drive's top folder.
    EXPECT_EQ(InFolder(parts.Folder, parts.Name), c.Path);
  }
  // A folder named without its last separator gets one.
  EXPECT_EQ(InFolder("saves", "SLOT.OXL"), "saves\\SLOT.OXL");
  // No folder means no separator: a leading backslash would move the file to the drive's top
  // folder.
  EXPECT_EQ(InFolder("", "SLOT.OXL"), "SLOT.OXL");
}

}  // namespace
