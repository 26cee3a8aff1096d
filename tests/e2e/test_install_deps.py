"""tools/install-deps: its groups of packages, the README's copy of them, and its run on a
system without apt, where it names what is missing and changes nothing."""

import os
import re
import shutil
import subprocess
import tempfile
import unittest

import requirements

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
SCRIPT = os.path.join(ROOT, "tools", "install-deps")


def packages(*groups):
    result = subprocess.run([SCRIPT, *groups, "--list"], capture_output=True, text=True, check=True)
    return result.stdout.split()


# The Windows build's: the cross-compiler, GoogleTest's sources, Wine, and what its tests drive.
WINDOWS = ["g++-mingw-w64-x86-64-posix", "googletest", "wine", "wine64", "tmux", "python3"]

# What the script itself runs, taken from this system.
BASICS = ("bash", "env", "grep", "head", "id", "sed", "sort")


def system_without_apt(folder, cmake_version="3.25.1", leave_out=()):
    """A PATH of the basics and stand-ins for what the build and the tests need, and no apt."""
    for name in BASICS:
        os.symlink(shutil.which(name), os.path.join(folder, name))
    stand_ins = {"cmake": "echo 'cmake version %s'" % cmake_version}
    for name in ("ninja", "g++", "pkg-config", "python3", "tmux", "clang++"):
        stand_ins[name] = "exit 0"
    for name, body in stand_ins.items():
        if name in leave_out:
            continue
        path = os.path.join(folder, name)
        with open(path, "w") as file:
            file.write("#!/bin/sh\n%s\n" % body)
        os.chmod(path, 0o755)
    return folder


class Groups(unittest.TestCase):
    def test_each_group_adds_to_the_build(self):
        build = packages()
        self.assertIn("cmake", build)
        test = packages("--test")
        self.assertEqual(test[:len(build)], build)
        self.assertIn("tmux", test)
        ci = packages("--ci")
        self.assertEqual(ci[:len(test)], test)
        web = packages("--web")
        self.assertEqual(web[len(build):],
                         ["emscripten", "esbuild", "node-acorn", "unifont", "chromium", "chromium-driver",
                          "python3-selenium"])
        windows = packages("--windows")
        self.assertEqual(windows[len(build):], WINDOWS)

    def test_a_package_two_groups_need_is_listed_once(self):
        both = packages("--test", "--windows")
        self.assertEqual(len(both), len(set(both)), both)
        self.assertEqual(set(both), set(packages("--test")) | set(WINDOWS))

    def test_the_readme_lists_the_same_packages(self):
        with open(os.path.join(ROOT, "README.md")) as file:
            quoted = {" ".join(text.split()) for text in re.findall(r"`([^`]+)`", file.read())}
        build, test, ci = packages(), packages("--test"), packages("--ci")
        for group in (build, test[len(build):], ci[len(test):], packages("--windows")[len(build):]):
            self.assertIn(" ".join(group), quoted)

    def test_an_unknown_option_changes_nothing(self):
        result = subprocess.run([SCRIPT, "--tset"], capture_output=True, text=True)
        self.assertEqual(result.returncode, 2)
        self.assertTrue(result.stderr.startswith("install-deps: unknown option '--tset'\n"))


class WithoutApt(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="crisis-no-apt-")

    def tearDown(self):
        shutil.rmtree(self.folder, ignore_errors=True)

    def run_script(self, *arguments, **system):
        path = system_without_apt(tempfile.mkdtemp(dir=self.folder), **system)
        return subprocess.run([shutil.which("bash"), SCRIPT, *arguments], capture_output=True,
                              text=True, env=dict(os.environ, PATH=path))

    def test_a_missing_package_is_named_and_nothing_is_installed(self):
        result = self.run_script("--test", leave_out={"tmux"})
        self.assertEqual((result.returncode, result.stdout), (1, ""))
        self.assertEqual(result.stderr, "install-deps: missing: tmux (Debian's names; install them, "
                                        "or what your system calls them, and run this again)\n")

    def test_with_nothing_missing_it_goes_on(self):
        for groups in ((), ("--test",)):
            with self.subTest(groups):
                result = self.run_script(*groups)
                self.assertEqual((result.returncode, result.stdout, result.stderr), (0, "", ""))

    def test_the_windows_group_names_what_is_missing(self):
        # The stand-ins have no cross-compiler and no Wine; the files of googletest and wine64
        # count as there where this system has them.
        missing = ["g++-mingw-w64-x86-64-posix"]
        missing += [] if os.path.exists("/usr/src/googletest/CMakeLists.txt") else ["googletest"]
        missing += ["wine"]
        missing += [] if os.path.exists("/usr/lib/wine/wine64") else ["wine64"]
        result = self.run_script("--windows")
        self.assertEqual((result.returncode, result.stdout), (1, ""))
        self.assertEqual(result.stderr, "install-deps: missing: %s (Debian's names; install them, "
                                        "or what your system calls them, and run this again)\n"
                         % " ".join(missing))

    def test_a_cmake_older_than_the_presets_is_named(self):
        result = self.run_script(cmake_version="3.22.1")
        self.assertEqual(result.returncode, 1)
        self.assertEqual(result.stderr, "install-deps: cmake 3.22 is older than 3.25, which the build "
                                        "needs; install a newer one (for example pip install cmake)\n")


if __name__ == "__main__":
    requirements.main()
