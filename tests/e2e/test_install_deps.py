"""tools/install-deps: its groups of packages, the pages' copy of them, its run on a system
without apt, where it names what is missing and changes nothing, and on a stand-in of a system
with apt: the command it names for root where there is no sudo, SDL2's headers unpacked from a
libsdl2-dev of the run-time library's version, never the package itself installed, and the page's
tests' npm packages installed only where the lock's are not there already."""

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


# The Windows build's: the cross-compiler and zlib for it, GoogleTest's sources, Wine, and what
# its tests drive.
WINDOWS = ["g++-mingw-w64-x86-64-posix", "libz-mingw-w64-dev", "googletest", "wine", "wine64",
           "tmux", "python3"]

# What tools/dist and the release's checks need: the Debian roots, the package's tools, the web
# page's and the Windows build's compilers (and zlib for Windows), lintian, diffoscope and
# faketime.
RELEASE = ["mmdebstrap", "dpkg-dev", "python3", "emscripten", "binaryen", "zopfli", "esbuild",
           "node-acorn", "unifont", "g++-mingw-w64-x86-64-posix", "libz-mingw-w64-dev", "lintian",
           "diffoscope-minimal", "faketime"]

# What the script itself runs, taken from this system; with apt, it also unpacks a package.
BASICS = ("bash", "env", "grep", "head", "id", "sed", "sort")
UNPACKING = ("cat", "dpkg-deb", "mkdir", "mktemp", "mv", "rm", "tar")

# The build's packages: the compiler, CMake, Ninja, pkg-config, ncurses, SDL2's run-time
# library, zlib and Python's smallest install, and no development package that would bring a
# graphics stack.
PLAY_LINE = ["cmake", "ninja-build", "g++", "pkg-config", "libncurses-dev", "libsdl2-2.0-0",
             "zlib1g-dev", "python3-minimal"]


def system_without_apt(folder, cmake_version="3.25.1", leave_out=()):
    """A PATH of the basics and stand-ins for what the build and the tests need, and no apt."""
    for name in BASICS:
        os.symlink(shutil.which(name), os.path.join(folder, name))
    stand_ins = {"cmake": "echo 'cmake version %s'" % cmake_version}
    for name in ("ninja", "g++", "pkg-config", "python3", "tmux", "clang++", "man", "faketime"):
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
    def test_the_build_takes_sdl2s_run_time_library_and_no_development_package_of_it(self):
        self.assertEqual(packages(), PLAY_LINE)
        for groups in (("--test",), ("--ci", "--web")):
            with self.subTest(groups):
                self.assertNotIn("libsdl2-dev", packages(*groups))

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
                         ["emscripten", "binaryen", "zopfli", "esbuild", "node-acorn", "unifont",
                          "chromium", "chromium-driver", "python3-selenium", "npm"])
        windows = packages("--windows")
        self.assertEqual(windows[len(build):], WINDOWS)
        release = packages("--release")
        self.assertEqual(release[len(build):], RELEASE)

    def test_a_package_two_groups_need_is_listed_once(self):
        both = packages("--test", "--windows")
        self.assertEqual(len(both), len(set(both)), both)
        self.assertEqual(set(both), set(packages("--test")) | set(WINDOWS))

    def test_the_readme_and_the_build_page_list_the_same_packages(self):
        build, test, ci = packages(), packages("--test"), packages("--ci")
        for page, groups in (("README.md", [build]),
                             (os.path.join("docs", "building.md"),
                              [build, test[len(build):], ci[len(test):],
                               packages("--web")[len(build):],
                               packages("--windows")[len(build):],
                               packages("--release")[len(build):]]),
                             (os.path.join("docs", "releases.md"), [packages("--release")[len(build):]])):
            with open(os.path.join(ROOT, page), encoding="utf-8") as file:
                quoted = {" ".join(text.split()) for text in re.findall(r"`([^`]+)`", file.read())}
            for group in groups:
                with self.subTest(page=page, group=group):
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


# Stand-ins for apt and dpkg, over files in the folder $FAKE: `installed` and `lists` hold lines
# "package version" (what dpkg has, what the package lists offer), `archive` what an update
# brings into the lists, debs/ the packages a download finds; `log` records every call, those
# through sudo marked. The user is $FAKE_UID.
STAND_INS = {
    "id": 'echo "$FAKE_UID"',
    "sudo": 'echo "sudo $*" >>"$FAKE/log"; exec "$@"',
    "chown": 'echo "chown $*" >>"$FAKE/log"',
    "dpkg-query": """for package; do :; done
version=$(sed -n "s/^$package //p" "$FAKE/installed")
[ -n "$version" ] || exit 1
case "$*" in *Status*) printf 'install ok installed' ;; *) echo "$version" ;; esac""",
    "apt-cache": 'echo "apt-cache $*" >>"$FAKE/log"\n'
                 '[ "$1" = show ] && grep -qx "${2%%=*} ${2#*=}" "$FAKE/lists"',
    "apt-get": """echo "apt-get $*" >>"$FAKE/log"
case "$1" in
  update) cp "$FAKE/archive" "$FAKE/lists" ;;
  install) for package; do
      version=$(sed -n "s/^$package //p" "$FAKE/lists")
      [ -z "$version" ] || echo "$package $version" >>"$FAKE/installed"
    done ;;
  download) for last; do :; done
    package=${last%%=*} version=${last#*=}
    grep -qx "$package $version" "$FAKE/lists" && cp "$FAKE/debs/${package}_$version.deb" . ||
      { echo "E: Version '$version' for '$package' was not found" >&2; exit 100; } ;;
esac""",
}


def make_libsdl2_dev(folder, version, header):
    """A libsdl2-dev of the version, laid out as Debian's: SDL.h (holding the text given), the
    multiarch configuration, a static library, its copyright."""
    tree = os.path.join(folder, "libsdl2-dev-" + version)
    files = {
        "DEBIAN/control": "Package: libsdl2-dev\nVersion: %s\nArchitecture: all\n"
                          "Maintainer: Nobody <nobody@localhost>\nDescription: test\n" % version,
        "usr/include/SDL2/SDL.h": header,
        "usr/include/x86_64-linux-gnu/SDL2/_real_SDL_config.h": "/* configuration */\n",
        "usr/lib/x86_64-linux-gnu/libSDL2.a": "!<arch>\n",
        "usr/share/doc/libsdl2-dev/copyright": "zlib\n",
    }
    for name, text in files.items():
        path = os.path.join(tree, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w") as file:
            file.write(text)
    os.makedirs(os.path.join(folder, "debs"), exist_ok=True)
    deb = os.path.join(folder, "debs", "libsdl2-dev_%s.deb" % version)
    subprocess.run(["dpkg-deb", "--root-owner-group", "-b", tree, deb], check=True,
                   capture_output=True)


# Two releases of SDL2, and the build's other packages, as dpkg has them.
SDL, NEWER_SDL = "2.26.5+dfsg-1", "2.26.5+dfsg-2"
BUILD_TOOLS = [(name, "1") for name in PLAY_LINE if name != "libsdl2-2.0-0"]


def files_under(folder):
    return sorted(os.path.relpath(os.path.join(top, name), folder)
                  for top, _, names in os.walk(folder) for name in names)


class WithApt(unittest.TestCase):
    """The script copied into a checkout of its own, on a PATH of the basics and the stand-ins."""

    def setUp(self):
        self.assertIsNotNone(shutil.which("dpkg-deb"),
                             "dpkg-deb is not installed: apt-get install dpkg")
        self.folder = tempfile.mkdtemp(prefix="crisis-apt-")
        self.fake = os.path.join(self.folder, "fake")
        self.checkout = os.path.join(self.folder, "checkout")
        os.makedirs(os.path.join(self.checkout, "tools"))
        self.script = os.path.join(self.checkout, "tools", "install-deps")
        shutil.copy(SCRIPT, self.script)
        self.path = os.path.join(self.folder, "bin")
        os.makedirs(self.path)
        for name in BASICS + UNPACKING + ("cp",):
            if name not in STAND_INS:
                os.symlink(shutil.which(name), os.path.join(self.path, name))
        for name, body in STAND_INS.items():
            with open(os.path.join(self.path, name), "w") as file:
                file.write("#!/bin/sh\n%s\n" % body)
            os.chmod(os.path.join(self.path, name), 0o755)
        os.makedirs(self.fake)
        make_libsdl2_dev(self.fake, SDL, "/* SDL */\n")
        make_libsdl2_dev(self.fake, NEWER_SDL, "/* newer SDL */\n")
        self.system(installed=BUILD_TOOLS + [("libsdl2-2.0-0", SDL)],
                    lists=[("libsdl2-2.0-0", SDL), ("libsdl2-dev", SDL)])

    def tearDown(self):
        shutil.rmtree(self.folder, ignore_errors=True)

    def system(self, installed=None, lists=None, archive=None):
        for name, lines in (("installed", installed), ("lists", lists), ("archive", archive)):
            if lines is not None:
                with open(os.path.join(self.fake, name), "w") as file:
                    file.writelines("%s %s\n" % line for line in lines)

    def run_script(self, *arguments, uid=1000, sudo=True):
        if not sudo and os.path.exists(os.path.join(self.path, "sudo")):
            os.remove(os.path.join(self.path, "sudo"))
        open(os.path.join(self.fake, "log"), "w").close()
        env = dict(os.environ, PATH=self.path, FAKE=self.fake, FAKE_UID=str(uid))
        result = subprocess.run(["bash", self.script, *arguments], capture_output=True, text=True,
                                env=env)
        with open(os.path.join(self.fake, "log")) as file:
            return result, file.read().splitlines()

    def headers(self):
        return os.path.join(self.checkout, "build", "deps", "libsdl2-dev")

    def read_header(self, name="usr/include/SDL2/SDL.h"):
        with open(os.path.join(self.headers(), name)) as file:
            return file.read()

    def test_without_sudo_it_names_the_one_command_to_run_as_root(self):
        self.system(installed=[("cmake", "1")])
        for arguments, command in (((), self.script),
                                   (("--test",), "'%s --test'" % self.script),
                                   (("--ci", "--web"), "'%s --ci --web'" % self.script)):
            with self.subTest(arguments):
                result, log = self.run_script(*arguments, sudo=False)
                self.assertEqual((result.returncode, result.stdout), (1, ""))
                missing = [name for name in packages(*arguments) if name != "cmake"]
                self.assertEqual(result.stderr, "install-deps: missing: %s; there is no sudo here, "
                                 "so run this as root: su -c %s\n" % (" ".join(missing), command))
                self.assertEqual(log, [])

    def test_the_headers_of_the_run_time_librarys_version_are_unpacked_and_nothing_else(self):
        result, log = self.run_script()
        self.assertEqual((result.returncode, result.stderr), (0, ""))
        self.assertEqual(result.stdout, "install-deps: unpacking SDL2's headers from libsdl2-dev "
                                        "%s into build/deps/libsdl2-dev\n" % SDL)
        self.assertIn("apt-get download -q=2 libsdl2-dev=" + SDL, log)
        self.assertFalse(any(line.startswith(("apt-get install", "sudo")) for line in log), log)
        self.assertEqual(files_under(self.headers()), [
            "usr/include/SDL2/SDL.h", "usr/include/x86_64-linux-gnu/SDL2/_real_SDL_config.h",
            "usr/share/doc/libsdl2-dev/copyright", "version"])
        self.assertEqual(self.read_header("version"), SDL + "\n")
        # Run again, it finds them there.
        result, log = self.run_script()
        self.assertEqual((result.returncode, result.stdout, result.stderr), (0, "", ""))
        self.assertFalse(any("download" in line for line in log), log)

    def test_a_new_run_time_library_brings_its_own_headers(self):
        self.run_script()
        self.system(installed=BUILD_TOOLS + [("libsdl2-2.0-0", NEWER_SDL)],
                    lists=[("libsdl2-dev", NEWER_SDL)])
        result, log = self.run_script()
        self.assertEqual((result.returncode, result.stderr), (0, ""))
        self.assertIn("apt-get download -q=2 libsdl2-dev=" + NEWER_SDL, log)
        self.assertEqual((self.read_header("version"), self.read_header()),
                         (NEWER_SDL + "\n", "/* newer SDL */\n"))

    def test_package_lists_without_the_version_are_brought_up_to_date_first(self):
        self.system(lists=[], archive=[("libsdl2-dev", SDL)])
        result, log = self.run_script()
        self.assertEqual((result.returncode, result.stderr), (0, ""))
        update = log.index("sudo env DEBIAN_FRONTEND=noninteractive apt-get update -q")
        self.assertLess(update, log.index("apt-get download -q=2 libsdl2-dev=" + SDL))
        self.assertEqual(self.read_header(), "/* SDL */\n")

    def test_without_sudo_out_of_date_package_lists_name_the_command_to_run_as_root(self):
        self.system(lists=[], archive=[("libsdl2-dev", SDL)])
        result, log = self.run_script(sudo=False)
        self.assertEqual(result.returncode, 1)
        self.assertEqual(result.stderr, "install-deps: the package lists lack libsdl2-dev %s, for "
                                        "SDL2's headers; there is no sudo here, so run this as root: "
                                        "su -c %s\n" % (SDL, self.script))
        self.assertFalse(os.path.exists(self.headers()))

    def test_headers_missing_from_the_archive_too_are_named_and_nothing_is_unpacked(self):
        self.system(lists=[], archive=[("libsdl2-dev", NEWER_SDL)])
        result, log = self.run_script()
        self.assertEqual(result.returncode, 1)
        self.assertEqual(result.stderr, "install-deps: the package lists have no libsdl2-dev %s, the "
                                        "installed SDL2's; upgrade libsdl2-2.0-0 and run this again\n"
                                        % SDL)
        self.assertFalse(os.path.exists(self.headers()))

    def test_run_by_root_the_packages_are_installed_and_build_is_left_to_the_checkouts_owner(self):
        self.system(installed=[],
                    archive=BUILD_TOOLS + [("libsdl2-2.0-0", SDL), ("libsdl2-dev", SDL)])
        result, log = self.run_script(uid=0)
        self.assertEqual((result.returncode, result.stderr), (0, ""))
        self.assertIn("apt-get install -y -q --no-install-recommends %s" % " ".join(PLAY_LINE), log)
        self.assertFalse(any(line.startswith("sudo") for line in log), log)
        build = os.path.join(self.checkout, "build")
        self.assertEqual([line for line in log if "--reference" in line],
                         ["chown --reference=%s %s" % (self.checkout, build),
                          "chown -R --reference=%s %s/deps" % (self.checkout, build)])
        self.assertEqual(self.read_header(), "/* SDL */\n")

    def test_the_page_tests_npm_packages_come_only_where_the_lock_is_not_met(self):
        self.system(installed=BUILD_TOOLS + [("libsdl2-2.0-0", SDL)] +
                    [(name, "1") for name in packages("--web")[len(PLAY_LINE):]])
        self.run_script()  # SDL2's headers, once
        os.symlink(shutil.which("python3"), os.path.join(self.path, "python3"))
        with open(os.path.join(self.path, "npm"), "w") as file:
            file.write('#!/bin/sh\necho "npm $* in ${PWD##*/}" >>"$FAKE/log"\n')
        os.chmod(os.path.join(self.path, "npm"), 0o755)
        page_tests = os.path.join(self.checkout, "tests", "e2e", "web")
        os.makedirs(page_tests)
        shutil.copy(os.path.join(ROOT, "tests", "e2e", "web", "package-lock.json"), page_tests)
        axe = os.path.join(page_tests, "node_modules", "axe-core")
        npm_ci = "npm ci --no-audit --no-fund --loglevel=error in web"
        # What node_modules holds of axe-core (the lock pins 4.14.1), and whether npm ci runs.
        cases = [("nothing", None, True),
                 ("the version the lock pins", '{"version": "4.14.1"}', False),
                 ("another version", '{"version": "4.13.0"}', True),
                 ("a package.json that is none", "{", True)]
        for name, package, runs in cases:
            with self.subTest(name):
                shutil.rmtree(os.path.join(page_tests, "node_modules"), ignore_errors=True)
                if package is not None:
                    os.makedirs(axe)
                    with open(os.path.join(axe, "package.json"), "w") as file:
                        file.write(package)
                result, log = self.run_script("--web")
                self.assertEqual((result.returncode, result.stderr), (0, ""))
                self.assertEqual(log, [npm_ci] if runs else [])


if __name__ == "__main__":
    requirements.main()
