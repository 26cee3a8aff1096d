"""The page's link to the rules: "How to play" opens the guide, made from the README, in a tab of
its own, and the game in the first tab goes on where it was."""

import unittest

import crisis_page
from crisis_page import PageSession, serve


class Guide(unittest.TestCase):
    def test_the_link_opens_the_guide_beside_the_game(self):
        with serve() as url, PageSession(url) as s:
            s.wait_for("Press any key to continue")
            game = s.driver.current_window_handle
            s.driver.find_element("link text", "How to play").click()
            s.wait_until(lambda: len(s.driver.window_handles) == 2, "the guide's tab")
            s.driver.switch_to.window(next(h for h in s.driver.window_handles if h != game))
            s.wait_until(lambda: s.js("return document.readyState") == "complete", "the guide")
            self.assertEqual(s.js("return document.title"), "Crisis: how to play")
            headings = s.js("return [...document.querySelectorAll('h2, h3')].map(h => h.textContent)")
            self.assertEqual(headings[0], "How to play")
            self.assertIn("The shop", headings)
            shop = s.js("return [...document.querySelectorAll('table')].map(t => t.innerText)"
                        ".find(t => t.includes('Phaser power'))")
            self.assertRegex(shop, r"Phaser power\s+10 × level\s+weapon level \+ 1")
            self.assertNotIn("`", s.js("return document.body.innerText"))

            s.driver.switch_to.window(game)
            self.assertIn("Press any key to continue", s.text())
            s.type("x")
            s.cursor_after("Do you wish to load a saved game? ")
            self.assertIsNone(s.ended())


if __name__ == "__main__":
    crisis_page.main()
