"""A whole campaign in the page: a new campaign through the briefing, a save at the hail (the Del
key), the page reloaded, the save loaded with its code, a quit (the PgDn key), the end of the
game and a new game after it."""

import unittest

import crisis_page
from crisis_page import PageSession, serve

CODE_LABEL = "Your verification code is "
GAME_OVER = "The game is over. Press a key or click to play again."
# The briefing's screen as the page's log holds it for a reader, a line an entry.
BACKGROUND = [
    "Hi Anna, you have just beamed up from Rakash 4. After saving",
    "25420 colonists from the devestating Borgons, the Commisioner has decided to",
    "commision you as Captain of The Nova. The Nova is a Crisis type",
    "spaceship, the most POWERFUL spaceship ever designed. Your mission is Top",
    "secret, only 5 people know about it. When you beam aboard your ship, your first",
    "officer greets you and gives you a small viewpad containing your mission. You",
    "look at the viewpad.",
    "Enter your verification code."]
ORDERS = [
    "This mission is TOP SECRET!",
    "Anna your mission is very important and is a vital part of the",
    "Federation's security. If you for some unkown reason fail. You will be",
    "court-marshalled on the charge of conspiricy, if you live. Your mission",
    "is to at all costs destroy the Borgons. They have invented a device which",
    "will allow them to absorb all the energy from a target and store it in a",
    "fusion concentrated energy cell. You will need to destroy all the enemies",
    "in a sector, scavenge each and every one for resources. After you have",
    "enough for another upgrade you will recieve an upgrade. When then time",
    "comes you will face the Borgons, but you will be equipped with the anti drain",
    "unit our scientists made.",
    "GOOD LUCK!!!"]


class Campaign(unittest.TestCase):
    def start(self, s):
        s.wait_for("Press any key to continue")
        s.type("x")
        s.cursor_after("Do you wish to load a saved game? ")

    def test_new_campaign_save_reload_load_and_a_new_game(self):
        from selenium.webdriver.common.keys import Keys
        # ?fast: the briefing at once (its pace on the page is bench/web_page.py's to measure).
        with serve() as url, PageSession(url + "?fast") as s:
            self.start(s)
            s.type("n")
            s.cursor_after("What is your first name? ")
            s.line("aNNA")
            s.cursor_after("[No {The} in front of the name] ")
            s.line("nOVA")
            s.wait_for("  Press any key to continue...")
            rows = s.rows()
            line = next(row for row in rows if CODE_LABEL in row)
            start = line.index(CODE_LABEL) + len(CODE_LABEL)
            code = line[start:start + 5]
            self.assertTrue(all("!" <= c <= "}" for c in code), repr(code))
            self.assertEqual(s.screen()["colours"][rows.index(line)][0], 9)

            s.type("k")
            s.wait_for("Enter your verification code.")
            rows = s.rows()
            self.assertEqual(rows[0].rstrip(),
                             "     Hi Anna, you have just beamed up from Rakash 4. After saving")
            s.line(code)
            s.wait_for("GOOD LUCK!!!")
            rows = s.rows()
            self.assertEqual(rows[9].rstrip(), code)
            self.assertEqual(rows[10].rstrip(), " " * 24 + "This mission is TOP SECRET!")
            self.assertEqual(rows[23].rstrip(), " " * 34 + "GOOD LUCK!!!")
            self.assertEqual(s.screen()["colours"][23][34], 2)
            # Typed out letter by letter, each line is one entry in the log, read when it ends;
            # the last is the prompt, read when the game waits for the key, after its tone.
            s.wait_for_line("GOOD LUCK!!!")
            self.assertEqual(s.accessibility().log_lines()[-1], BACKGROUND + [code] + ORDERS)
            self.assertEqual(s.js("return document.querySelector('#log').lastChild.children.length"),
                             len(BACKGROUND) + 1 + len(ORDERS))
            # "GOOD LUCK!!!" asks for no key: the page says, in its status line, that one is wanted.
            s.wait_for_status("The game waits: press a key to go on.")

            s.type("k")
            s.wait_for("[Q]uit game")
            rows = s.rows()
            self.assertEqual(rows[0].rstrip(), "Nova's Stats...    Level 0")
            self.assertEqual(rows[7].rstrip(), CODE_LABEL + code)
            self.assertIn("is hailing us!!!", s.text())
            shields = rows[1].split()[1].split("/")
            weapon = rows[2].split()[2]

            # Del is 0 and 83, "S": the hail saves.
            s.press(Keys.DELETE)
            s.wait_for("What file do you want to save the game to?[No extension]")
            s.line("WEB")
            s.wait_for("Press any key to continue.")
            s.wait_until(lambda: s.js("return [...document.querySelectorAll('#saves a')]"
                                      ".map(a => a.download + '=' + a.textContent)") == ["WEB.OXL=WEB.OXL"],
                         "the saved game's download link")
            self.assertEqual(s.files(), ["WEB.OXL"])
            s.wait_for_status("Saved as WEB.OXL.")
            saved = s.downloaded("WEB.OXL")
            values = ["Anna", "Nova", "0", "0", "0", shields[1], shields[0], weapon, "5", code]
            self.assertEqual(saved, "".join(v + "\r\n" for v in values).encode() + b" " * 140)

            # A reload starts afresh; the save is still in the browser's storage.
            s.reload()
            self.start(s)
            self.assertEqual(s.files(), ["WEB.OXL"])
            s.type("y")
            s.wait_for("What is the file name of the saved game?[No extension]")
            s.line("WEB")
            s.wait_for("Enter your verification code!")
            s.line(code)
            s.wait_for("[Q]uit game")
            rows = s.rows()
            self.assertEqual(rows[0].rstrip(), "Nova's Stats...    Level 0")
            self.assertEqual(rows[1].rstrip(), "Shields %s/%s" % tuple(shields))
            self.assertEqual(rows[7].rstrip(), CODE_LABEL + code)

            # PgDn is 0 and 81, "Q": the hail quits, and the game is over.
            s.press(Keys.PAGE_DOWN)
            s.wait_until(lambda: s.ended() == 0, "the end of the game")
            self.assertEqual(s.js("return document.getElementById('message').textContent"), GAME_OVER)
            self.assertEqual([row.strip() for row in s.rows()], [""] * 25)
            self.assertEqual(s.screen()["cursor"], [1, 1])

            # A key starts a new game from the title.
            s.type("x")
            s.wait_until(lambda: s.ended() is None, "a new game")
            s.wait_for("Press any key to continue")
            self.assertEqual(s.js("return document.getElementById('message').textContent"), "")
            s.type("x")
            s.cursor_after("Do you wish to load a saved game? ")

    def test_a_wrong_code_ends_the_game_and_a_click_starts_another(self):
        with serve() as url, PageSession(url) as s:
            self.start(s)
            s.type("n")
            s.cursor_after("What is your first name? ")
            s.line("Bo")
            s.cursor_after("[No {The} in front of the name] ")
            s.line("Kite")
            s.wait_for("  Press any key to continue...")
            s.type("k")
            s.wait_for("Enter your verification code.")
            s.line("wrong")
            s.wait_for("forgetting.", timeout=30)
            self.assertIsNone(s.ended())
            s.type("x")  # the epilogue's pause
            s.wait_until(lambda: s.ended() == 0, "the end after a wrong code")
            self.assertEqual(s.js("return document.getElementById('message').textContent"), GAME_OVER)
            s.driver.find_element("id", "console").click()
            s.wait_until(lambda: s.ended() is None, "a new game")
            s.wait_for("Press any key to continue")


if __name__ == "__main__":
    crisis_page.main()
