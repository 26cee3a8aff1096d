"""What an end-to-end test module needs on this machine, and its run without it.

Each module ends with `requirements.main(TERMINAL)` (or the tools it needs). Where a tool is
missing the run fails with one line naming what to install, so a run that tested nothing never
passes; the tool's opt-out variable set to 1 marks the module skipped instead, with the exit
status CTest takes as skipped (the tests' SKIP_RETURN_CODE). A module is one CTest test, so one
whose cases did not all run is never counted passed: a case skipped inside it makes the whole
module skipped (its cases that ran still fail it if they fail), and the cases skipped are named.
Cases that need other things than their module's neighbours live in a module of their own.
"""

import importlib.util
import os
import shutil
import sys
import unittest

SKIPPED = 77


class Need:
    def __init__(self, tool, install, opt_out, present):
        self.tool = tool
        self.install = install
        self.opt_out = opt_out
        self.present = present

    def opted_out(self):
        return os.environ.get(self.opt_out) == "1"

    def missing_message(self):
        return "%s is not installed: %s, or set %s=1 to skip these tests" % (
            self.tool, self.install, self.opt_out)

    def require(self, test_case):
        """For a test run by unittest alone: fails (or, opted out, skips) where the tool is missing."""
        if self.opted_out():
            raise unittest.SkipTest("%s=1" % self.opt_out)
        if not self.present():
            test_case.fail(self.missing_message())


def _commands(*names):
    return lambda: all(shutil.which(name) for name in names)


def _selenium_present():
    if importlib.util.find_spec("selenium") is None:
        # Debian's python3-selenium, when another Python runs the tests.
        sys.path.append("/usr/lib/python3/dist-packages")
    return importlib.util.find_spec("selenium") is not None


def _browser_present():
    return _commands("chromium", "chromedriver")() and _selenium_present()


TERMINAL = Need("tmux", "apt-get install tmux", "CRISIS_SKIP_TERMINAL_TESTS", _commands("tmux"))
BROWSER = Need("chromium", "apt-get install chromium chromium-driver python3-selenium",
               "CRISIS_SKIP_BROWSER_TESTS", _browser_present)
# The program's clock set to a day and a time: the day's game, the kept games' names.
FAKETIME = Need("faketime", "apt-get install faketime", "CRISIS_SKIP_FAKETIME_TESTS",
                _commands("faketime"))


def skip_module(reason):
    """Ends the run of a module that is not to run here, as skipped."""
    print("skipped: %s" % reason)
    sys.exit(SKIPPED)


def run_tests(argv=None):
    """Runs the calling module's tests: status 1 when one failed, else 77 (skipped) when one was
    skipped, else 0."""
    program = unittest.main(module="__main__", argv=argv, verbosity=2, exit=False)
    result = program.result
    if not result.wasSuccessful():
        sys.exit(1)
    if result.skipped:
        for case, reason in result.skipped:
            print("skipped: %s: %s" % (case.id(), reason))
        sys.exit(SKIPPED)
    if result.testsRun == 0:
        print("no test ran", file=sys.stderr)
        sys.exit(1)
    sys.exit(0)


def main(*needs):
    """Runs the calling module's tests, or ends the run as skipped or failed."""
    for need in needs:
        if need.opted_out():
            skip_module("%s=1" % need.opt_out)
    for need in needs:
        if not need.present():
            print(need.missing_message(), file=sys.stderr)
            sys.exit(1)
    run_tests()
