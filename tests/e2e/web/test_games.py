"""Your games on the page: every game played kept with its recording in the browser's storage and
listed by its date, names, level, score, turns and end, after reloads; at the bound the oldest
goes and a pinned one stays; the game chosen replayed, downloaded, shared, pinned, unpinned and
deleted from the list's buttons, which the keyboard reaches and the accessibility tree names,
with nothing for axe-core to find; a game cut off by its closed tab kept up to its last key."""

import os
import unittest

import crisis_page
from crisis_page import PageSession, serve

import recordings  # noqa: E402  (tests/e2e, on the path through crisis_page)

GAME_OVER = "The game is over. Press a key or click to play again."
HOUR = 3_600_000
SEEDED_START = 1_796_083_200_000  # 2026-12-01 00:00 UTC, before any game the test plays
# Games put into the page's storage as the page keeps them, in one transaction: [id, started,
# first name, whether pinned, the recording's bytes].
SEED_GAMES = """
const [games, done] = [arguments[0], arguments[arguments.length - 1]];
const request = indexedDB.open("crisis-games", 1);
request.onsuccess = () => {
  const transaction = request.result.transaction(["games", "recordings", "pins"], "readwrite");
  for (const [id, started, first, pinned, bytes] of games) {
    transaction.objectStore("games").put({id, name: id + ".crec", started, first, ship: "Kite", size: bytes.length,
      seed: "7", daily: null, turns: 0, level: 0, score: 0, ended: "wrong-code"});
    transaction.objectStore("recordings").put(new Uint8Array(bytes), [id, 0]);
    if (pinned) transaction.objectStore("pins").put(true, id);
  }
  transaction.oncomplete = () => { request.result.close(); done(true); };
  transaction.onerror = () => done(String(transaction.error));
};
request.onerror = () => done(String(request.error));
"""
# The pieces of recording the storage holds for a game.
PIECES = """
const [id, done] = [arguments[0], arguments[arguments.length - 1]];
const request = indexedDB.open("crisis-games", 1);
request.onsuccess = () => {
  const asked = request.result.transaction("recordings").objectStore("recordings")
    .count(IDBKeyRange.bound([id, 0], [id, Infinity]));
  asked.onsuccess = () => { request.result.close(); done(asked.result); };
};
"""
# The files the page offers for download, as it makes them.
FOLLOW_DOWNLOADS = """
window.offered = [];
const make = URL.createObjectURL;
URL.createObjectURL = (blob) => { window.offered.push(blob); return make(blob); };
"""


def text_of(s, element):
    return s.js("return document.getElementById(arguments[0]).textContent", element)


def listed(s):
    return s.js("return [...document.querySelectorAll('#games option')].map((option) => option.textContent)")


def kept(s):
    return s.js_async("window.crisis.games()")


def wrong_code_game(s, first="Anna"):
    """A new campaign whose code is typed wrong: a game of no turns, to its end."""
    crisis_page.to_the_load_question(s)
    crisis_page.name_a_new_campaign(s, first)
    crisis_page.end_with_a_wrong_code(s)


def offered_text(s, button):
    """What the button's download offers: the file the page makes as it is clicked."""
    before = s.js("return window.offered.length")
    s.driver.find_element("id", button).click()
    s.wait_until(lambda: s.js("return window.offered.length") > before, "the download")
    return s.js_async("window.offered[window.offered.length - 1].text()")


class YourGames(unittest.TestCase):
    def test_games_listed_after_reloads_and_the_oldest_dropped_at_the_bound(self):
        with open(recordings.path("wrong-code"), "rb") as file:
            recording = list(file.read())
        with serve() as url, PageSession(url + "?fast") as s:
            s.wait_for("Press any key to continue")
            # 101 games, the oldest pinned: one more than the bound besides the pinned.
            seeded = [["seeded-%03d" % n, SEEDED_START + n * HOUR, "Seed%d" % n, n == 0, recording]
                      for n in range(101)]
            self.assertEqual(s.driver.execute_async_script(SEED_GAMES, seeded), True)
            s.reload()
            s.wait_until(lambda: len(listed(s)) == 101, "the games listed")
            self.assertEqual(text_of(s, "games-count"), "101 games.")
            self.assertEqual(listed(s)[0], "2026-12-05 04:00 UTC: Seed100 of the Kite, level 0, score 0, 0 turns, "
                             "wrong code")
            self.assertEqual(listed(s)[-1], "2026-12-01 00:00 UTC: Seed0 of the Kite, level 0, score 0, 0 turns, "
                             "wrong code, pinned")
            # A game played is kept as it is played, and the oldest game not pinned goes.
            wrong_code_game(s)
            s.wait_until(lambda: "seeded-001" not in [game["id"] for game in kept(s)] and kept(s)[0]["ended"],
                         "the oldest dropped, the game kept to its end")
            ids = [game["id"] for game in kept(s)]
            self.assertEqual(ids[1:], ["seeded-%03d" % n for n in range(100, 1, -1)] + ["seeded-000"])
            self.assertEqual(s.driver.execute_async_script(PIECES, "seeded-001"), 0)
            self.assertEqual(s.driver.execute_async_script(PIECES, "seeded-002"), 1)
            played = kept(s)[0]
            self.assertEqual({key: played[key] for key in ("first", "ship", "level", "score", "turns", "ended", "pinned")},
                             {"first": "Anna", "ship": "Nova", "level": 0, "score": 0, "turns": 0,
                              "ended": "wrong-code", "pinned": False})
            self.assertEqual(played["size"], len(s.js("return window.crisis.recording()").encode()))
            line = listed(s)[0]
            self.assertRegex(line, r"^\d{4}-\d\d-\d\d \d\d:\d\d UTC: Anna of the Nova, level 0, score 0, 0 turns, "
                                   r"wrong code$")
            for _ in range(2):
                s.reload()
                s.wait_until(lambda: len(listed(s)) == 101, "the games listed after a reload")
                self.assertEqual([game["id"] for game in kept(s)], ids)
                self.assertEqual(listed(s)[0], line)

    def test_the_game_chosen_replayed_downloaded_shared_pinned_and_deleted(self):
        from selenium.webdriver.common.keys import Keys
        with serve() as url, PageSession(url + "?fast") as s:
            s.driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source": FOLLOW_DOWNLOADS})
            s.driver.execute_cdp_cmd("Browser.setDownloadBehavior", {"behavior": "deny"})
            s.reload()
            wrong_code_game(s)
            recorded = s.js("return window.crisis.recording()")
            s.wait_until(lambda: len(listed(s)) == 1 and listed(s)[0].endswith("wrong code"), "the game listed")
            when = listed(s)[0].split(": ")[0]
            self.assertEqual(offered_text(s, "game-download"), recorded)
            self.assertEqual(s.js("return window.offered[window.offered.length - 1].type"), "text/plain")
            # The buttons, named for a person, and reached by the keyboard in order.
            tree = s.accessibility()
            for role, name in (("button", "Today's game"), ("button", "Share this game"), ("button", "Replay"),
                               ("button", "Download"), ("button", "Share"), ("button", "Pin"), ("button", "Delete"),
                               ("listbox", "Your games, the newest first:"), ("group", "The game chosen in the list")):
                self.assertIsNotNone(tree.find(role, name), "%s %r in the accessibility tree" % (role, name))
            s.driver.find_element("id", "games").click()
            for button in ("game-replay", "game-download", "game-share", "game-pin", "game-delete"):
                s.press(Keys.TAB)
                self.assertEqual(s.js("return document.activeElement.id"), button)
            self.assertEqual(s.audit(), [])
            s.driver.find_element("id", "game-share").click()
            s.wait_until(lambda: s.js("return document.getElementById('link').value") != "", "the link")
            self.assertEqual(s.audit(), [])
            # Pinned, through a reload, and unpinned.
            s.driver.find_element("id", "game-pin").click()
            s.wait_until(lambda: listed(s)[0].endswith("wrong code, pinned"), "the game pinned")
            s.reload()
            s.wait_until(lambda: listed(s) != [], "the list after a reload")
            self.assertTrue(listed(s)[0].endswith("wrong code, pinned"))
            self.assertEqual(s.driver.find_element("id", "game-pin").text, "Unpin")
            self.assertIsNotNone(s.accessibility().find("button", "Unpin"))
            s.driver.find_element("id", "game-pin").click()
            s.wait_until(lambda: listed(s)[0].endswith("wrong code"), "the game unpinned")
            self.assertEqual(s.driver.find_element("id", "game-pin").text, "Pin")
            # Replayed from the storage, and checked.
            s.driver.find_element("id", "game-replay").click()
            s.wait_until(lambda: s.ended() is not None, "the end of the replay")
            self.assertEqual(text_of(s, "message"), "The replay of the game of %s has ended. The replay matches "
                             "the recording: 0 turns, level 0, score 0, wrong code. %s" % (when, GAME_OVER))
            self.assertEqual(len(kept(s)), 1, "a replay is no new game")
            # Deleted: the list is empty and its buttons wait for a game.
            s.driver.find_element("id", "game-delete").click()
            s.wait_until(lambda: listed(s) == [], "the game deleted")
            self.assertEqual(text_of(s, "games-count"), "None yet.")
            self.assertEqual(kept(s), [])
            self.assertTrue(all(not s.driver.find_element("id", button).is_enabled()
                                for button in ("game-replay", "game-download", "game-share", "game-pin", "game-delete")))

    def test_a_game_cut_off_by_its_closed_tab_is_kept_to_its_last_key(self):
        with serve() as url, PageSession(url + "?fast") as s:
            playing = s.driver.current_window_handle
            s.driver.switch_to.new_window("tab")
            s.driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source": FOLLOW_DOWNLOADS})
            s.open()
            other = s.driver.current_window_handle
            s.driver.switch_to.window(playing)
            crisis_page.to_the_load_question(s)
            crisis_page.name_a_new_campaign(s)
            s.type("k")
            s.wait_for("Enter your verification code.")
            s.type("ab")
            # The game has read the last key; the tab closes at once.
            s.wait_until(lambda: s.key_log()[-2:] == [97, 98], "the last key read")
            s.driver.close()
            s.driver.switch_to.window(other)
            s.reload()
            s.wait_until(lambda: len(listed(s)) == 1, "the game of the closed tab")
            game = kept(s)[0]
            self.assertEqual((game["first"], game["ship"], game["turns"], game["ended"]), ("Anna", "Nova", 0, None))
            self.assertRegex(listed(s)[0], r"UTC: Anna of the Nova, level 0, score 0, 0 turns, not finished$")
            recorded = offered_text(s, "game-download")
            self.assertTrue(recorded.endswith("\nkeys Nova<Enter>\nkeys kab"), recorded[-200:])
            self.assertEqual(game["size"], len(recorded.encode()))


if __name__ == "__main__":
    crisis_page.main()
