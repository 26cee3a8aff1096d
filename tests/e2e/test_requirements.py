"""A test run without tmux: it fails naming what to install, and the opt-out shows as skipped in
CTest's own summary, never as passed. The real terminal tests run under a real CTest, from the
build's own test list, with tmux taken off PATH."""

import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

import requirements

HERE = os.path.dirname(os.path.abspath(__file__))
CTEST = os.environ.get("CRISIS_CTEST", "ctest")
TEST_DIR = os.environ.get("CRISIS_TEST_DIR", os.path.join(HERE, "..", "..", "build", "test", "tests"))
MESSAGE = ("tmux is not installed: apt-get install tmux, or set CRISIS_SKIP_TERMINAL_TESTS=1 "
           "to skip these tests")


def path_without(folder, tool):
    """Fills the folder with links to every program on this PATH but the tool."""
    for directory in os.environ.get("PATH", "").split(os.pathsep):
        if not os.path.isdir(directory):
            continue
        for name in os.listdir(directory):
            link = os.path.join(folder, name)
            if name != tool and not os.path.lexists(link):
                os.symlink(os.path.join(directory, name), link)


class WithoutTmux(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="crisis-no-tmux-")
        programs = os.path.join(self.folder, "bin")
        os.mkdir(programs)
        path_without(programs, "tmux")
        self.env = dict(os.environ, PATH=programs)
        self.env.pop("CRISIS_SKIP_TERMINAL_TESTS", None)
        self.assertIsNone(shutil.which("tmux", path=programs))

    def tearDown(self):
        shutil.rmtree(self.folder, ignore_errors=True)

    def run_module(self, **env):
        return subprocess.run([sys.executable, os.path.join(HERE, "test_shop.py")], cwd=HERE,
                              env=dict(self.env, **env), capture_output=True, text=True, timeout=60)

    def run_ctest(self, **env):
        """CTest in a folder of its own, on the build's test list, so this run's log stays apart."""
        work = os.path.join(self.folder, "ctest")
        os.mkdir(work)
        with open(os.path.join(work, "CTestTestfile.cmake"), "w") as file:
            file.write('include("%s/CTestTestfile.cmake")\n' % TEST_DIR)
        return subprocess.run([CTEST, "--output-on-failure", "-R", r"^e2e\.test_shop$"], cwd=work,
                              env=dict(self.env, **env), capture_output=True, text=True, timeout=120)

    def test_the_module_fails_with_one_line_naming_what_to_install(self):
        run = self.run_module()
        self.assertEqual(run.returncode, 1, run.stdout + run.stderr)
        self.assertEqual(run.stderr, MESSAGE + "\n")

    def test_ctest_counts_the_terminal_tests_failed(self):
        run = self.run_ctest()
        self.assertNotEqual(run.returncode, 0, run.stdout)
        self.assertIn(MESSAGE, run.stdout)
        self.assertIn("0% tests passed, 1 tests failed out of 1", run.stdout)
        self.assertRegex(run.stdout, r"e2e\.test_shop \.+\*\*\*Failed")

    def test_the_opt_out_marks_them_skipped_in_ctests_summary(self):
        run = self.run_ctest(CRISIS_SKIP_TERMINAL_TESTS="1")
        self.assertEqual(run.returncode, 0, run.stdout + run.stderr)
        self.assertRegex(run.stdout, r"e2e\.test_shop \.+\*\*\*Skipped")
        self.assertRegex(run.stdout, r"The following tests did not run:\n\s+\d+ - e2e\.test_shop \(Skipped\)")
        self.assertNotRegex(run.stdout, r"e2e\.test_shop \.+ +Passed")

    def test_the_opt_out_takes_only_1(self):
        run = self.run_module(CRISIS_SKIP_TERMINAL_TESTS="yes")
        self.assertEqual(run.returncode, 1)
        self.assertEqual(run.stderr, MESSAGE + "\n")


MIXED_MODULE = """
import unittest

import requirements


class Mixed(unittest.TestCase):
    def test_that_runs(self):
        pass

    def test_that_cannot_run_here(self):
        self.skipTest("it needs what is not here")
%s

if __name__ == "__main__":
    requirements.main()
"""
FAILING_CASE = """
    def test_that_fails(self):
        self.fail("broken")
"""


class SkippedCases(unittest.TestCase):
    """A module is one CTest test: one case of it skipped makes it skipped, never passed."""

    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="crisis-skipped-")
        self.addCleanup(shutil.rmtree, self.folder, True)

    def write_module(self, extra=""):
        with open(os.path.join(self.folder, "mixed.py"), "w") as file:
            file.write(MIXED_MODULE % extra)

    def run_module(self):
        return subprocess.run([sys.executable, "mixed.py"], cwd=self.folder, capture_output=True,
                              text=True, timeout=60, env=dict(os.environ, PYTHONPATH=HERE))

    def test_a_module_with_a_skipped_case_ends_skipped_and_names_it(self):
        self.write_module()
        run = self.run_module()
        self.assertEqual(run.returncode, requirements.SKIPPED, run.stdout + run.stderr)
        self.assertIn("skipped: __main__.Mixed.test_that_cannot_run_here: it needs what is not here\n",
                      run.stdout)

    def test_a_failure_beside_a_skipped_case_still_fails_the_module(self):
        self.write_module(FAILING_CASE)
        run = self.run_module()
        self.assertEqual(run.returncode, 1, run.stdout + run.stderr)

    def test_ctest_shows_the_module_skipped(self):
        self.write_module()
        with open(os.path.join(self.folder, "CTestTestfile.cmake"), "w") as file:
            file.write('add_test(mixed "%s" "mixed.py")\n' % sys.executable)
            file.write('set_tests_properties(mixed PROPERTIES SKIP_RETURN_CODE 77 '
                       'ENVIRONMENT "PYTHONPATH=%s")\n' % HERE)
        run = subprocess.run([CTEST, "--output-on-failure"], cwd=self.folder, capture_output=True,
                             text=True, timeout=120)
        self.assertEqual(run.returncode, 0, run.stdout + run.stderr)
        self.assertRegex(run.stdout, r"mixed \.+\*\*\*Skipped")
        self.assertNotRegex(run.stdout, r"mixed \.+ +Passed")


class EveryModule(unittest.TestCase):
    def test_every_module_ends_through_the_runner_that_reports_skipped_cases(self):
        # unittest's own main exits 0 when cases were skipped: CTest would count them passed.
        for folder in (HERE, os.path.join(HERE, "web")):
            for name in sorted(os.listdir(folder)):
                if not (name.startswith("test_") and name.endswith(".py")):
                    continue
                with self.subTest(name), open(os.path.join(folder, name)) as file:
                    text = file.read()
                    self.assertIsNone(re.search(r"^\s*unittest\.main\(", text, re.MULTILINE),
                                      "unittest's own main")
                    self.assertTrue(re.search(r"\n    (requirements|crisis_page)\.main\(", text),
                                    "no requirements.main or crisis_page.main")


if __name__ == "__main__":
    requirements.main()
