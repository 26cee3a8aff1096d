"""The Windows download: a zip of crisis.exe, its README for Windows, How to play as plain
text and the notices of what crisis.exe holds from others; crisis.exe one static program (no
DLL beside it, only Windows' own) of at most 2 MB, which runs from the unpacked zip."""

import os
import shutil
import subprocess
import tempfile
import unittest
import zipfile

import windows_session  # noqa: F401  (puts the e2e folder on the path)
import requirements
import wine

BUILD = os.environ.get("CRISIS_BUILD_DIR", "")
OBJDUMP = os.environ.get("CRISIS_OBJDUMP", "x86_64-w64-mingw32-objdump")
# The DLLs every Windows has: the system's own, never shipped.
SYSTEM_DLLS = {"kernel32.dll", "msvcrt.dll", "winmm.dll", "user32.dll", "advapi32.dll"}
MOST_BYTES = 2 * 1024 * 1024


class Package(unittest.TestCase):
    def setUp(self):
        wine.WINE.require(self)
        self.folder = tempfile.mkdtemp(prefix="crisis-e2e-windows-package-")
        self.addCleanup(shutil.rmtree, self.folder, True)
        self.addCleanup(wine.end_server, wine.environment())

    def test_the_zip_holds_the_program_the_readme_and_the_notices(self):
        subprocess.run(["cmake", "--build", BUILD, "--target", "zip"], check=True, capture_output=True)
        zips = [name for name in os.listdir(BUILD) if name.endswith("-windows-x86_64.zip")]
        self.assertEqual(len(zips), 1, os.listdir(BUILD))
        with zipfile.ZipFile(os.path.join(BUILD, zips[0])) as archive:
            names = sorted(name.split("/", 1)[1] for name in archive.namelist() if not name.endswith("/"))
            self.assertEqual(names, ["NOTICES.txt", "README.txt", "crisis.exe", "how-to-play.txt"])
            archive.extractall(self.folder)
        top = os.path.join(self.folder, zips[0][:-len(".zip")])
        exe = os.path.join(top, "crisis.exe")
        size = os.path.getsize(exe)
        print("crisis.exe: %d bytes" % size)
        self.assertLessEqual(size, MOST_BYTES)

        dump = subprocess.run([OBJDUMP, "-p", exe], check=True, capture_output=True, text=True).stdout
        dlls = {line.split(":", 1)[1].strip().lower() for line in dump.splitlines() if "DLL Name:" in line}
        self.assertTrue(dlls, "a program imports Windows' own DLLs")
        self.assertLessEqual(dlls, SYSTEM_DLLS, "no DLL of the build's: libstdc++, libgcc, winpthread")

        with open(os.path.join(top, "NOTICES.txt")) as file:
            notices = file.read()
        for held in ("winpthreads", "GCC Runtime Library Exception", "mingw-w64",
                     "Jean-loup Gailly and Mark Adler"):
            self.assertIn(held, notices)
        with open(os.path.join(top, "README.txt"), newline="") as file:
            readme = file.read()
        self.assertIn("Where the saved games go", readme)
        self.assertNotIn("\n", readme.replace("\r\n", ""), "Windows' own line ends")

        version = subprocess.run(["wine", exe, "--version"], capture_output=True, timeout=120,
                                 env=wine.environment(), stdin=subprocess.DEVNULL)
        self.assertEqual(version.returncode, 0)
        self.assertTrue(version.stdout.startswith(b"crisis "), version.stdout)


if __name__ == "__main__":
    requirements.main(wine.WINE)
