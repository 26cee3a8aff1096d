"""Games shared as links, and the day's game, on the page: a game played, shared (the clipboard
and the field), opened in a fresh browser profile from its link alone and replayed to its last
screen with the check's line, nothing stored unless the player keeps it and nothing asked of a
server but the page's files; links that are tampered with, damaged, too large or no recording
refused with their lines, a 2 MB one before anything of it is decoded; crisis --share's link
replayed on the page and the page's link replayed by crisis; today's game seeded as crisis
--daily is that day, its link offered at its end and replayed on another day; and the
Content-Security-Policy of the page and of the one file, enforced."""

import base64
import hashlib
import os
import re
import shutil
import subprocess
import tempfile
import unittest
import urllib.parse
import zlib

import crisis_page
from crisis_page import PageSession, Server

import fake_clock  # noqa: E402  (tests/e2e, on the path through crisis_page)
import recordings  # noqa: E402

GAME_OVER = "The game is over. Press a key or click to play again."
POLICY = "script-src 'self' 'wasm-unsafe-eval'; object-src 'none'; base-uri 'none'"
# Counts the inflaters the page makes (a link of megabytes is refused before it makes one).
COUNT_INFLATERS = """
window.inflaters = 0;
const Original = window.DecompressionStream;
window.DecompressionStream = class extends Original {
  constructor(...args) { super(...args); window.inflaters += 1; }
};
"""


def text_of(s, element):
    return s.js("return document.getElementById(arguments[0]).textContent", element)


def deflated(data):
    packer = zlib.compressobj(9, zlib.DEFLATED, -15)
    return packer.compress(data) + packer.flush()


def link_for(page, data):
    return page + "#r=" + base64.urlsafe_b64encode(data).decode().rstrip("=")


def linked_bytes(link):
    fragment = link.split("#r=", 1)[1]
    return zlib.decompress(base64.urlsafe_b64decode(fragment + "=" * (-len(fragment) % 4)), -15)


def share(s):
    """The link "Share this game" gives, as the page shows it."""
    s.js("document.getElementById('link').value = ''")
    s.driver.find_element("id", "share").click()
    s.wait_until(lambda: s.js("return document.getElementById('link').value") != "", "the link")
    return s.js("return document.getElementById('link').value")


def run_native(arguments, keys=b"", moment=None):
    command = [crisis_page.native_binary(), *arguments]
    environment = fake_clock.environment(dict(os.environ, LANG="C.UTF-8", LC_ALL="C.UTF-8"))
    if moment is not None:
        command = fake_clock.command(moment, command)
    result = subprocess.run(command, input=keys, capture_output=True, timeout=60, env=environment)
    return result.returncode, result.stdout.decode("utf-8", "replace"), result.stderr.decode("utf-8", "replace")


class Links(unittest.TestCase):
    def setUp(self):
        self.server = Server().start()
        self.addCleanup(self.server.stop)
        self.page = self.server.url + "?fast"
        self.folder = tempfile.mkdtemp(prefix="crisis-web-links-")
        self.addCleanup(shutil.rmtree, self.folder, ignore_errors=True)

    def open_link(self, s, link):
        s.driver.get("about:blank")
        s.driver.get(link)
        s.wait_until(lambda: s.js("return !!(window.crisis && window.crisis.screen)"), "the test hook")
        s.wait_until(lambda: s.ended() is not None, "the end of the link's replay", timeout=60)

    def test_a_game_shared_replays_from_its_link_alone_in_a_fresh_browser(self):
        with PageSession(self.page) as s:
            s.driver.execute_cdp_cmd("Browser.grantPermissions", {
                "origin": self.server.url.rstrip("/"), "permissions": ["clipboardReadWrite", "clipboardSanitizedWrite"]})
            crisis_page.new_campaign_to_the_hail(s)
            last = s.screen()  # the screen at the game's last key, which its replay ends on
            s.type("q")
            s.wait_until(lambda: s.ended() == 0, "the end of the game")
            link = share(s)
            self.assertEqual(text_of(s, "sharing"),
                             "The link to this game is copied: paste it to share the game. It is below too.")
            self.assertIsNotNone(s.accessibility().find("textbox", "The link to the game:"))
            self.assertEqual(s.js_async("navigator.clipboard.readText()"), link)
            self.assertTrue(link.startswith(self.page + "#r="), link)
            self.assertEqual(linked_bytes(link).decode(), s.js("return window.crisis.recording()"))
            kept = s.js_async("window.crisis.games()")
            self.assertEqual([(g["first"], g["ship"], g["turns"], g["ended"]) for g in kept], [("Anna", "Nova", 1, "quit")])
        served = len(self.server.requests)
        with PageSession(link) as s:
            s.wait_until(lambda: s.ended() is not None, "the end of the link's replay", timeout=60)
            self.assertEqual(s.ended(), 0)
            self.assertEqual(s.screen(), last)
            self.assertEqual(text_of(s, "message"), "The replay of the link has ended. The replay matches the "
                             "recording: 1 turn, level 0, score 0, quit. " + GAME_OVER)
            self.assertEqual(text_of(s, "reason"), "")
            # Nothing stored, and nothing asked of the server but the page's own files.
            self.assertEqual(s.js_async("window.crisis.games()"), [])
            self.assertEqual(s.files(), [])
            asked = {urllib.parse.urlsplit(path).path for path in self.server.requests[served:]}
            self.assertLessEqual(asked, {"/", "/crisis.js", "/crisis.wasm", "/worker.js", "/manifest.webmanifest",
                                         "/icon-192.png", "/index.html", "/guide.html", "/notices.html",
                                         "/icon-512.png", "/icon-maskable-192.png", "/icon-maskable-512.png"})
            # Kept when the player asks, by its names, and listed after a reload.
            keep = s.driver.find_element("id", "keep-link")
            self.assertTrue(keep.is_displayed())
            self.assertIsNotNone(s.accessibility().find("button", "Keep it in Your games"))
            self.assertEqual(s.audit(), [])
            keep.click()
            s.wait_until(lambda: len(s.js_async("window.crisis.games()")) == 1, "the link's game kept")
            self.assertEqual(text_of(s, "kept"), "The link's game is kept in Your games.")
            self.assertFalse(keep.is_displayed())
            s.reload()
            games = s.js_async("window.crisis.games()")
            self.assertEqual([(g["first"], g["ship"], g["turns"], g["level"], g["score"], g["ended"]) for g in games],
                             [("Anna", "Nova", 1, 0, 0, "quit")])

    def test_links_that_carry_no_good_recording_are_refused_with_their_lines(self):
        with open(recordings.path("destroyed"), "rb") as file:
            good = file.read()
        changed_state = good.replace(b"\nturn 2 level 0 score 1 state b04df2c4\n",
                                     b"\nturn 2 level 0 score 2 state b04df2c4\n")
        changed_key = good.replace(b"\nkeys akffffk\n", b"\nkeys akfffk\n")
        self.assertNotEqual(changed_state, good)
        self.assertNotEqual(changed_key, good)
        fragment = base64.urlsafe_b64encode(deflated(good)).decode().rstrip("=")
        no_recording = "This is no recording to replay: "
        damaged = no_recording + "the link's recording is damaged: "
        cases = [
            ("a turn's state changed", link_for(self.page, deflated(changed_state)),
             "The replay leaves the recording at turn 2: the game's state is not the one line 10 records (level 0, "
             "score 2, state b04df2c4 recorded, level 0, score 1, state b04df2c4 played)."),
            ("a key taken out", link_for(self.page, deflated(changed_key)),
             "The replay leaves the recording at turn 2: the screen at the last key is not the recorded one: its row "
             "1 differs at column 1."),
            ("no recording at all", link_for(self.page, deflated(b"Anna\r\nNova\r\n")),
             no_recording + "line 1: this is not a recording: a recording starts with \"crisis-recording 1\"."),
            ("padded", self.page + "#r=" + fragment + "==",
             no_recording + "the link's recording (after \"#r=\") is not base64url: it holds a character other than "
             "A-Z, a-z, 0-9, - and _, or is cut short."),
            ("cut short", self.page + "#r=" + fragment[:len(fragment) // 2],
             damaged + "its deflate stream is cut short."),
            ("bytes after its end", link_for(self.page, deflated(good) + b"more"),
             damaged + "it is no deflate stream, or bytes follow its end."),
            ("inflating past 64 MiB", link_for(self.page, deflated(b"\0" * (64 * 1024 * 1024 + 1))),
             damaged + "it inflates to more than 67108864 bytes."),
        ]
        with PageSession(self.page) as s:
            s.wait_for("Press any key to continue")
            for what, link, line in cases:
                with self.subTest(what):
                    self.open_link(s, link)
                    self.assertEqual(s.ended(), 1)
                    self.assertEqual(text_of(s, "reason"), line)
                    self.assertEqual(text_of(s, "message"), "The replay of the link has ended. " + GAME_OVER)
                    self.assertFalse(s.driver.find_element("id", "keep-link").is_displayed())
            self.assertEqual(s.js_async("window.crisis.games()"), [])

    def test_a_link_of_two_megabytes_is_refused_before_it_is_decoded(self):
        link = self.page + "#r=" + "A" * (2_000_000 - len(self.page) - 3)
        with PageSession(self.page) as s:
            s.driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source": COUNT_INFLATERS})
            self.open_link(s, link)
            self.assertEqual(s.ended(), 1)
            self.assertEqual(text_of(s, "reason"), "This is no recording to replay: the link is 2000000 characters "
                             "long; a link holds at most 262144 (256 KiB).")
            self.assertEqual(s.js("return window.inflaters"), 0)
            # The next key plays a game of its own, at the page's own address.
            s.type("x")
            s.wait_for("Press any key to continue")
            self.assertEqual(s.js("return location.href"), self.page)

    def test_crisis_share_links_replay_on_the_page_and_the_pages_in_crisis(self):
        name = "level-3-with-the-shop"
        status, link, errors = run_native(["--share", recordings.path(name), "--page", self.page])
        self.assertEqual(status, 0, errors)
        expected = recordings.LastScreen(name)
        with PageSession(link.strip()) as s:
            s.wait_until(lambda: s.ended() is not None, "the end of the link's replay", timeout=60)
            self.assertEqual([row.rstrip() for row in s.rows()], [row.rstrip() for row in expected.rows])
            self.assertEqual(s.screen()["colours"], expected.colours)
            self.assertEqual(text_of(s, "message"),
                             "The replay of the link has ended. %s. %s" % (expected.summary(), GAME_OVER))
            # The page's own link to the game it replayed: the same bytes, which crisis replays.
            again = share(s)
        with open(recordings.path(name), "rb") as file:
            self.assertEqual(linked_bytes(again), file.read())
        status, out, errors = run_native(["--replay", again, "--check"])
        self.assertEqual((status, out, errors), (0, expected.summary() + "\n", ""))


class TodaysGame(unittest.TestCase):
    def test_the_days_game_is_crisis_dailys_and_replays_on_another_day(self):
        with Server() as server, PageSession(server.url + "?fast") as s:
            s.wait_for("Press any key to continue")
            s.driver.find_element("id", "daily").click()
            self.assertEqual(text_of(s, "message"),
                             "Today's game: the same campaign for everyone who plays it on this day (in UTC).")
            code = crisis_page.new_campaign_to_the_hail(s)
            recorded = s.js("return window.crisis.recording()")
            day = re.search(r"\ndaily (\d{4})-(\d\d)-(\d\d)\n", recorded)
            self.assertIsNotNone(day, recorded[:200])
            date, seed = "-".join(day.groups()), "".join(day.groups())
            self.assertIn("\nseed %s\n" % seed, recorded)
            hail = next(row for row in s.rows() if "is hailing us!!!" in row).strip()
            s.type("q")
            s.wait_until(lambda: s.ended() == 0, "the end of the game")
            # Its end offers its link, for everyone who played that day to compare.
            s.wait_until(lambda: s.driver.find_element("id", "shared").is_displayed(), "the link offered")
            self.assertEqual(text_of(s, "sharing"), "The link to this game is below, to copy and share.")
            link = s.js("return document.getElementById('link').value")
            recorded = s.js("return window.crisis.recording()")
            self.assertEqual(linked_bytes(link).decode(), recorded)
            self.assertEqual([(g["daily"], g["seed"], g["ended"]) for g in s.js_async("window.crisis.games()")],
                             [(date, seed, "quit")])
            # The same campaign as crisis --daily's that day, and as --seed of its date's number.
            keys = ("xnAnna\nNova\nk%s\nkq" % code).encode()
            for arguments, moment in ((["--daily"], date + " 12:00:00"), (["--seed", seed], None)):
                status, out, errors = run_native(["--plain", "--fast", *arguments], keys, moment)
                self.assertEqual(status, 0, errors)
                self.assertIn("Your verification code is " + code, out)
                self.assertEqual(next(line for line in out.split("\n") if "is hailing us!!!" in line).strip(), hail)
            # Replayed on another day, by crisis and by the page.
            path = os.path.join(tempfile.mkdtemp(prefix="crisis-web-daily-"), "today.crec")
            self.addCleanup(shutil.rmtree, os.path.dirname(path), ignore_errors=True)
            with open(path, "w", encoding="utf-8") as file:
                file.write(recorded)
            summary = "The replay matches the recording: 1 turn, level 0, score 0, quit; the day's game of " + date
            self.assertEqual(run_native(["--replay", path, "--check"], moment="2031-05-06 08:00:00"),
                             (0, summary + "\n", ""))
            s.driver.get(link)
            s.wait_until(lambda: text_of(s, "message").startswith("The replay of the link has ended."),
                         "the end of the day's game's replay", timeout=60)
            self.assertEqual(text_of(s, "message"), "The replay of the link has ended. %s. %s" % (summary, GAME_OVER))


def policy_of(s):
    return s.js("const meta = document.querySelector('meta[http-equiv=\"Content-Security-Policy\"]');"
                "return meta && meta.content;")


# Scripts injected as a link's bytes might try to become code: an inline script, an inline
# handler, a script of another origin, a plugin. Each is refused and reported.
INJECT = """
window.ran = [];
window.refused = [];
document.addEventListener("securitypolicyviolation", (event) => window.refused.push(event.effectiveDirective));
const inline = document.createElement("script");
inline.textContent = "window.ran.push('inline')";
document.body.appendChild(inline);
const handler = document.createElement("div");
handler.innerHTML = '<img src="data:," onerror="window.ran.push(\\'handler\\')">';
document.body.appendChild(handler);
const other = document.createElement("script");
other.src = "data:text/javascript,window.ran.push('data')";
document.body.appendChild(other);
"""


class Policy(unittest.TestCase):
    def assert_enforced(self, s):
        s.js(INJECT)
        s.wait_until(lambda: len(s.js("return window.refused")) >= 3, "the refusals reported")
        self.assertEqual(s.js("return window.ran"), [])
        self.assertEqual(sorted(s.js("return window.refused")), ["script-src-attr", "script-src-elem", "script-src-elem"])
        # The browser reports them in its console too; read here, so the session takes them as meant.
        self.assertEqual(len(s.policy_refusals()), 3)

    def test_the_page_lets_only_its_own_script_and_module_run(self):
        with Server() as server, PageSession(server.url + "?fast") as s:
            self.assertEqual(policy_of(s), POLICY)
            crisis_page.new_campaign_to_the_hail(s)  # the page's own script and its WebAssembly run under it
            self.assertEqual(s.js("return document.querySelectorAll('[onclick], [onload], [onerror], [onkeydown]')"
                                  ".length"), 0)
            self.assert_enforced(s)

    def test_the_one_file_names_its_inline_script_by_its_hash(self):
        folder = tempfile.mkdtemp(prefix="crisis-web-policy-")
        self.addCleanup(shutil.rmtree, folder, ignore_errors=True)
        shutil.copy(os.path.join(crisis_page.PAGE_FOLDER, "crisis.html"), folder)
        with open(os.path.join(folder, "crisis.html"), encoding="utf-8") as file:
            single = file.read()
        script = re.findall(r"<script>(.*?)</script>", single, flags=re.S)
        self.assertEqual(len(script), 1)
        digest = base64.b64encode(hashlib.sha256(script[0].encode()).digest()).decode()
        with PageSession("file://" + os.path.join(folder, "crisis.html?fast")) as s:
            self.assertEqual(policy_of(s), POLICY.replace("'self'", "'sha256-%s'" % digest))
            crisis_page.new_campaign_to_the_hail(s)
            self.assert_enforced(s)


if __name__ == "__main__":
    crisis_page.main()
