"""The include check on small trees: each fault it must catch, and a tree it must pass."""

import os
import tempfile
import unittest

from check_includes import check


def tree(files):
    """A source tree in a temporary folder: {path: text}."""
    folder = tempfile.TemporaryDirectory(prefix="crisis-includes-")
    for path, text in files.items():
        full = os.path.join(folder.name, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "w") as file:
            file.write(text)
    return folder


GOOD = {
    "src/console/console.hpp": "#pragma once\n",
    "src/game/game.hpp": '#include "console/console.hpp"\n',
    "src/combat/combat.hpp": '#include "game/game.hpp"\n',
    "src/combat/combat.cpp": '#include "combat/combat.hpp"\n',
    "src/recording/replay.hpp": '#include "game/game.hpp"\n',
    "src/platform/text/key_decoder.hpp": "#pragma once\n#include <cstdint>\n",
    "src/platform/null/null_device.hpp": '#include "console/console.hpp"\n',
    "src/program/platform.hpp": '#include "console/console.hpp"\n#include "recording/replay.hpp"\n',
    # zlib's header is a library's, the same on every native system.
    "src/program/deflate.cpp": '#include "program/platform.hpp"\n#include <zlib.h>\n',
    "src/platform/posix/locale.hpp": '#include "platform/text/key_decoder.hpp"\n#include <locale.h>\n',
    "src/platform/posix/terminal_device.cpp":
        '#include "console/console.hpp"\n#include "platform/posix/locale.hpp"\n#include <unistd.h>\n',
    "src/platform/posix/posix_platform.cpp":
        '#include "program/platform.hpp"\n#include "platform/null/null_device.hpp"\n'
        '#include "platform/posix/terminal_device.cpp"\n',
    "src/main.cpp": '#include "program/platform.hpp"\n#include "platform/posix/posix_platform.cpp"\n',
    "tests/combat/combat_test.cpp": '#include "combat/combat.hpp"\n#include <gtest/gtest.h>\n',
    # The Windows program's main stands on the floor of the mains, in its system's folder.
    "src/platform/windows/windows_main.cpp":
        '#include "program/platform.hpp"\n#include "platform/windows/console_device.hpp"\n',
    "src/platform/windows/console_device.hpp": '#include "platform/text/key_decoder.hpp"\n',
}

CASES = [
    ("the console includes the game", {"src/console/console.hpp": '#include "game/game.hpp"\n'},
     "a floor up"),
    ("the game includes a device",
     {"src/combat/combat.cpp": '#include "platform/posix/terminal_device.cpp"\n'}, "a floor up"),
    ("the game includes a test", {"src/game/game.hpp": '#include "combat/combat_test.cpp"\n'},
     "a floor up"),
    ("a system includes another's", {"src/platform/windows/console_device.hpp":
                                     '#include "platform/posix/terminal_device.cpp"\n'},
     "another system's"),
    ("a shared room includes a system", {"src/platform/text/key_decoder.hpp":
                                         '#include "platform/posix/locale.hpp"\n'},
     "a floor up"),
    ("the game includes a system's header", {"src/combat/combat.cpp": "#include <unistd.h>\n"},
     "a system's header"),
    ("the text room includes a system's header",
     {"src/platform/text/key_decoder.cpp": "#include <sys/poll.h>\n"}, "a system's header"),
    ("the program includes a system's header",
     {"src/program/platform.hpp": "#include <windows.h>\n"}, "a system's header"),
    ("two files include each other", {"src/console/console.hpp": '#include "console/other.hpp"\n',
                                      "src/console/other.hpp": '#include "console/console.hpp"\n'},
     "a circle of files"),
    ("two folders of one floor include each other",
     {"src/upkeep/shop.hpp": '#include "combat/combat.hpp"\n',
      "src/combat/combat.cpp": '#include "upkeep/shop.hpp"\n'}, "a circle of folders"),
    ("an include names no file", {"src/game/game.hpp": '#include "console/gone.hpp"\n'},
     "no file of the tree"),
    ("a folder on no floor", {"src/extras/thing.cpp": "\n"}, "on no floor"),
    ("the game includes the recordings", {"src/campaign/run_game.cpp":
                                          '#include "recording/replay.hpp"\n'},
     "a floor up"),
    ("the recordings include the program", {"src/recording/replay.hpp":
                                            '#include "program/platform.hpp"\n'},
     "a floor up"),
    ("the recordings include a system's header",
     {"src/recording/recording_file.cpp": "#include <fcntl.h>\n"}, "a system's header"),
    ("the null device includes a system's header",
     {"src/platform/null/null_device.cpp": "#include <unistd.h>\n"}, "a system's header"),
    ("the program includes a system", {"src/program/platform.hpp":
                                       '#include "platform/posix/locale.hpp"\n'},
     "a floor up"),
    ("a system's file that is not its main includes a main",
     {"src/platform/windows/console_device.hpp": '#include "platform/windows/windows_main.cpp"\n'},
     "a floor up"),
    ("a system's main includes another system",
     {"src/platform/windows/windows_main.cpp": '#include "platform/posix/terminal_device.cpp"\n'},
     "another system's"),
    ("the POSIX main includes another system",
     {"src/main.cpp": '#include "platform/windows/console_device.hpp"\n'}, "another system's"),
]


class CheckIncludes(unittest.TestCase):
    def test_a_tree_whose_includes_run_down_passes(self):
        with tree(GOOD) as root:
            self.assertEqual(check(root)[0], [])

    def test_each_fault_is_named(self):
        for name, changes, problem in CASES:
            with self.subTest(name), tree({**GOOD, **changes}) as root:
                problems = check(root)[0]
                self.assertTrue(any(problem in p for p in problems), problems)


if __name__ == "__main__":
    unittest.main()
