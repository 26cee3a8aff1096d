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
    "src/platform/text/key_decoder.hpp": "#pragma once\n#include <cstdint>\n",
    "src/platform/posix/locale.hpp": '#include "platform/text/key_decoder.hpp"\n#include <locale.h>\n',
    "src/platform/terminal/terminal_device.cpp":
        '#include "console/console.hpp"\n#include "platform/posix/locale.hpp"\n#include <unistd.h>\n',
    "src/main.cpp": '#include "combat/combat.hpp"\n#include "platform/terminal/terminal_device.cpp"\n',
    "tests/combat/combat_test.cpp": '#include "combat/combat.hpp"\n#include <gtest/gtest.h>\n',
    "src/options.hpp": "#pragma once\n",
    # The Windows program's main stands on the floor of the mains, in its device's folder.
    # It may include the null device, which is plain code, as src/main.cpp does.
    "src/platform/windows/windows_main.cpp":
        '#include "options.hpp"\n#include "platform/windows/console_device.hpp"\n'
        '#include "platform/null/null_device.hpp"\n',
    "src/platform/windows/console_device.hpp": '#include "platform/text/key_decoder.hpp"\n',
    "src/platform/null/null_device.hpp": '#include "console/console.hpp"\n',
}

CASES = [
    ("the console includes the game", {"src/console/console.hpp": '#include "game/game.hpp"\n'},
     "a floor up"),
    ("the game includes a device",
     {"src/combat/combat.cpp": '#include "platform/terminal/terminal_device.cpp"\n'}, "a floor up"),
    ("the game includes a test", {"src/game/game.hpp": '#include "combat/combat_test.cpp"\n'},
     "a floor up"),
    ("a device includes another", {"src/platform/plain/plain_device.cpp":
                                   '#include "platform/terminal/terminal_device.cpp"\n'},
     "another device's"),
    ("a shared room includes a device", {"src/platform/posix/signals.cpp":
                                         '#include "platform/terminal/terminal_device.cpp"\n'},
     "another device's"),
    ("the game includes a system's header", {"src/combat/combat.cpp": "#include <unistd.h>\n"},
     "a system's header"),
    ("the text room includes a system's header",
     {"src/platform/text/key_decoder.cpp": "#include <sys/poll.h>\n"}, "a system's header"),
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
                                          '#include "recording/replay.hpp"\n',
                                          "src/recording/replay.hpp": '#include "game/game.hpp"\n'},
     "a floor up"),
    ("the recordings include a device", {"src/recording/replay.hpp":
                                         '#include "platform/terminal/terminal_device.cpp"\n'},
     "a floor up"),
    ("the recordings include a system's header",
     {"src/recording/recording_file.cpp": "#include <fcntl.h>\n"}, "a system's header"),
    ("the null device includes a system's header",
     {"src/platform/null/null_device.cpp": "#include <unistd.h>\n"}, "a system's header"),
    ("a device's file that is not its main includes the command line",
     {"src/platform/windows/console_device.hpp": '#include "options.hpp"\n'}, "a floor up"),
    ("a device's file that is not its main includes the null device",
     {"src/platform/windows/console_device.hpp": '#include "platform/null/null_device.hpp"\n'},
     "another device's"),
    ("a device's main includes another device",
     {"src/platform/windows/windows_main.cpp": '#include "platform/terminal/terminal_device.cpp"\n'},
     "another device's"),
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
