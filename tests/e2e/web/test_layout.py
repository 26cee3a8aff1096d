"""The screen in every window, as Chromium lays the page out and composites it: windows from
320x480 to 3840x2160, upright and sideways, at device pixel ratios 1, 2 and 3, and a phone with
touch: the whole screen in view, nothing scrolls but the panel, nothing over the screen, the key
row wrapped inside the panel, and where a whole multiple of device pixels fits, every device
pixel the exact palette colour of the screen pixel it shows. A phone upright is told once that
sideways the screen is larger; sideways, its keyboard up, the line being typed stays in view; the
text view on a phone keeps the shop's columns while its prose reflows."""

import os
import shutil
import tempfile
import unittest

import crisis_page
from crisis_page import PALETTE, PageSession, serve

SIDEWAYS_TIP = "Turn the phone sideways to see the whole screen larger."
# A saved game at level 1, whose turn shows the shop, and its code.
SHOP_SAVE = b"".join(v + b"\r\n" for v in (b"Anna", b"Nova", b"500", b"0", b"1", b"95", b"60", b"20", b"0",
                                            b"Zq9!x")) + b" " * 140
# Each line of the log as laid out: its text, the tops of its line boxes, its width, and the left
# edge of each of its box-drawing bars.
LOG_LINES = """
const log = document.getElementById("log");
return [...log.querySelectorAll("p")].map((line) => {
  const range = document.createRange();
  range.selectNodeContents(line);
  const tops = [...new Set([...range.getClientRects()].map((rect) => Math.round(rect.top)))];
  const bars = [];
  const walker = document.createTreeWalker(line, NodeFilter.SHOW_TEXT);
  for (let node = walker.nextNode(); node; node = walker.nextNode()) {
    for (let at = node.data.indexOf("\u2502"); at >= 0; at = node.data.indexOf("\u2502", at + 1)) {
      const bar = document.createRange();
      bar.setStart(node, at);
      bar.setEnd(node, at + 1);
      bars.push(bar.getBoundingClientRect().left);
    }
  }
  return {text: line.textContent.trim(), tops, width: range.getBoundingClientRect().width, bars};
});
"""

WINDOWS = [(320, 480), (390, 844), (768, 1024), (1024, 768), (1280, 800), (1366, 768), (1920, 1080),
           (3840, 2160)]
RATIOS = (1, 2, 3)
# Where the page must draw whole multiples, as layout.js works them out (its Node test has the
# reasons): (width, height, ratio): multiple, 0 for the largest fit.
MULTIPLES = {(1920, 1080, 1): 2, (1280, 800, 2): 3, (1366, 768, 2): 3, (844, 390, 3): 2,
             (3840, 2160, 1): 5, (2160, 3840, 3): 10, (390, 844, 3): 0, (1366, 768, 1): 0}
# The part of the title compared pixel for pixel: its top-left 6x2 cells (frame and stars).
CLIP = (0, 0, 48, 32)

MEASURE = """
const done = arguments[arguments.length - 1];
requestAnimationFrame(() => requestAnimationFrame(() => {
  const rect = (e) => { const r = e.getBoundingClientRect();
    return {left: r.left, top: r.top, right: r.right, bottom: r.bottom, width: r.width, height: r.height}; };
  const screen = document.getElementById("screen"), panel = document.getElementById("panel");
  const box = rect(screen);
  const points = [];
  for (const fx of [0.01, 0.5, 0.99]) for (const fy of [0.01, 0.5, 0.99]) {
    const hit = document.elementFromPoint(box.left + fx * box.width, box.top + fy * box.height);
    points.push(!!(hit && hit.closest("#console")));
  }
  done({
    width: innerWidth, height: innerHeight, ratio: devicePixelRatio,
    scrollWidth: document.documentElement.scrollWidth, scrollHeight: document.documentElement.scrollHeight,
    screen: box, panel: rect(panel), panelScrollWidth: panel.scrollWidth, panelClientWidth: panel.clientWidth,
    toggle: rect(document.getElementById("text-view")),
    buttons: [...document.querySelectorAll("#buttons button")].map(rect),
    screenUncovered: points,
  });
}));
"""


class Layout(unittest.TestCase):
    def window(self, s, width, height, ratio, phone=False):
        s.driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride", {
            "width": width, "height": height, "deviceScaleFactor": ratio, "mobile": phone})
        s.driver.execute_cdp_cmd("Emulation.setTouchEmulationEnabled", {"enabled": phone, "maxTouchPoints": 5})
        return s.driver.execute_async_script(MEASURE)

    def check(self, s, width, height, ratio, page):
        name = "%dx%d at %d" % (width, height, ratio)
        self.assertEqual((page["width"], page["height"], page["ratio"]), (width, height, ratio), name)
        screen, panel = page["screen"], page["panel"]
        # The whole screen in view, and nothing to scroll but the panel.
        self.assertGreaterEqual(min(screen["left"], screen["top"]), 0, name)
        self.assertLessEqual(screen["right"], width, name)
        self.assertLessEqual(screen["bottom"], height, name)
        self.assertLessEqual(page["scrollWidth"], width, name)
        self.assertLessEqual(page["scrollHeight"], height, name)
        # Nothing over the screen; the panel beside or below it, its key row wrapped inside it.
        self.assertEqual(page["screenUncovered"], [True] * 9, name)
        self.assertTrue(panel["left"] >= screen["right"] or panel["top"] >= screen["bottom"], name)
        self.assertLessEqual(page["panelScrollWidth"], page["panelClientWidth"], name)
        for button in page["buttons"]:
            self.assertTrue(panel["left"] <= button["left"] and button["right"] <= panel["right"], name)
        # The text view is offered in view, whatever the window.
        toggle = page["toggle"]
        self.assertTrue(0 <= toggle["top"] and toggle["bottom"] <= height and toggle["right"] <= width, name)
        # A whole multiple of device pixels, or the largest fit.
        multiple = round(screen["width"] * ratio / 640)
        whole = multiple >= 2 and abs(screen["width"] * ratio - 640 * multiple) < 0.05
        expected = MULTIPLES.get((width, height, ratio))
        if expected is not None:
            self.assertEqual(multiple if whole else 0, expected, name)
        if whole:
            self.assertAlmostEqual(screen["height"] * ratio, 400 * multiple, delta=0.05, msg=name)
            self.check_pixels(s, screen, ratio, multiple, name)
        return whole

    def check_pixels(self, s, screen, ratio, multiple, name):
        """Each device pixel of the clip is its screen pixel's colour, from the palette."""
        x, y, w, h = CLIP
        drawn = s.js("return Array.from(document.getElementById('screen').getContext('2d')"
                     ".getImageData(arguments[0], arguments[1], arguments[2], arguments[3]).data);", x, y, w, h)
        shot = s.device_pixels(screen["left"] + x * multiple / ratio, screen["top"] + y * multiple / ratio,
                               w * multiple / ratio, h * multiple / ratio)
        self.assertEqual((len(shot), len(shot[0])), (h * multiple, w * multiple), name)
        palette = set(PALETTE)
        for row, line in enumerate(shot):
            for column, pixel in enumerate(line):
                at = ((row // multiple) * w + column // multiple) * 4
                self.assertIn(pixel, palette, "%s: device pixel %d,%d" % (name, column, row))
                self.assertEqual(pixel, tuple(drawn[at:at + 3]), "%s: device pixel %d,%d" % (name, column, row))

    def test_every_window_upright_and_sideways_at_every_ratio(self):
        with serve() as url, PageSession(url) as s:
            s.wait_for_line("Press any key to continue")
            crisp = []
            for ratio in RATIOS:  # each window a new size, so each a resize
                for short, long in WINDOWS:
                    for width, height in ((short, long), (long, short)):
                        page = self.window(s, width, height, ratio)
                        if self.check(s, width, height, ratio, page):
                            crisp.append((width, height, ratio))
            # Most windows get crisp pixels; the phone-sized ones at ratio 1 and 2 cannot.
            self.assertIn((3840, 2160, 3), crisp)
            self.assertNotIn((390, 844, 1), crisp)

    def test_a_phone_with_touch_turned_both_ways(self):
        with serve() as url, PageSession(url) as s:
            s.wait_for_line("Press any key to continue")
            upright = self.window(s, 390, 844, 3, phone=True)
            self.assertFalse(self.check(s, 390, 844, 3, upright))
            # Held upright: as wide as the window allows, the panel below it.
            self.assertEqual(upright["screen"]["width"], 390 - 8)
            self.assertGreaterEqual(upright["panel"]["top"], upright["screen"]["bottom"])
            # Turned: fitted again at once, crisp, the panel beside it.
            sideways = self.window(s, 844, 390, 3, phone=True)
            self.assertTrue(self.check(s, 844, 390, 3, sideways))
            self.assertGreaterEqual(sideways["panel"]["left"], sideways["screen"]["right"])
            # The text view shown, upright again: the screen stays whole above it.
            s.driver.find_element("id", "text-view").click()
            upright = self.window(s, 390, 844, 3, phone=True)
            self.check(s, 390, 844, 3, upright)
            self.assertTrue(s.js("return document.getElementById('log').getBoundingClientRect().top")
                            >= upright["screen"]["bottom"])
            # The game still has the keys.
            s.type("x")
            s.wait_for_line("Do you wish to load a saved game?")

    def texts_said(self, s):
        return s.accessibility().texts("status")

    def test_a_phone_upright_is_told_once_that_sideways_is_larger(self):
        with serve() as url, PageSession(url) as s:
            s.wait_for_line("Press any key to continue")
            self.window(s, 390, 844, 3)  # a window as tall, with no touch: no phone to turn
            self.assertNotIn(SIDEWAYS_TIP, self.texts_said(s))
            self.window(s, 390, 844, 3, phone=True)
            s.wait_until(lambda: SIDEWAYS_TIP in self.texts_said(s), "the tip in the tree")
            self.assertNotIn(SIDEWAYS_TIP, s.log_lines(), "the page's words are not in the game's log")
            self.window(s, 844, 390, 3, phone=True)
            self.assertNotIn(SIDEWAYS_TIP, self.texts_said(s))
            self.window(s, 390, 844, 3, phone=True)
            self.assertNotIn(SIDEWAYS_TIP, self.texts_said(s), "said once only")

    def test_sideways_with_the_keyboard_up_the_line_typed_stays_in_view(self):
        with serve() as url, PageSession(url) as s:
            self.assertIn("interactive-widget=resizes-content", s.js(
                "return document.querySelector('meta[name=viewport]').content"))
            s.wait_for_line("Press any key to continue")
            self.window(s, 844, 390, 3, phone=True)
            s.type("x")
            s.wait_for_line("Do you wish to load a saved game?")
            s.type("n")
            s.wait_for_line("What is your first name?")
            # The keyboard takes the lower half: the browser makes the page that much shorter.
            page = self.window(s, 844, 180, 3, phone=True)
            self.check(s, 844, 180, 3, page)
            cursor = s.js("const r = document.getElementById('cursor').getBoundingClientRect();"
                          "return [r.top, r.bottom];")
            self.assertTrue(0 <= cursor[0] and cursor[1] <= 180, cursor)
            s.type("Anna")
            s.wait_for_line("What is your first name? Anna")

    def test_the_text_view_on_a_phone_keeps_the_shops_columns(self):
        folder = tempfile.mkdtemp(prefix="crisis-web-layout-")
        self.addCleanup(shutil.rmtree, folder, ignore_errors=True)
        path = os.path.join(folder, "SHOP.OXL")
        with open(path, "wb") as file:
            file.write(SHOP_SAVE)
        with serve() as url, PageSession(url) as s:
            s.wait_for_line("Press any key to continue")
            self.window(s, 390, 844, 3, phone=True)
            s.driver.find_element("id", "text-view").click()
            s.upload(path)
            s.wait_until(lambda: "SHOP.OXL" in s.files(), "the saved game in storage")
            s.type("x")
            s.wait_for_line("Do you wish to load a saved game?")
            s.type("y")
            s.wait_for_line("What is the file name of the saved game?[No extension]")
            s.line("SHOP")
            s.wait_for_line("Enter your verification code!")
            s.line("Zq9!x")
            s.wait_for_line("1 2 3 Q to QUIT")
            lines = s.js(LOG_LINES)
            frame = [line for line in lines if line["bars"]]
            self.assertEqual([line["text"][:8] for line in frame], ["│ Phaser", "│  10 pe"])
            for line in frame + [line for line in lines if line["text"].endswith("Q to QUIT")]:
                self.assertEqual(len(line["tops"]), 1, "%r is one line" % line["text"])
            # The frame's bars stand one over the other, as on the screen.
            self.assertEqual(len(frame[0]["bars"]), 4)
            for upper, lower in zip(frame[0]["bars"], frame[1]["bars"]):
                self.assertAlmostEqual(upper, lower, delta=0.5)
            # Prose reflows to the view's width.
            room = s.js("return document.getElementById('log').clientWidth")
            prose = next(line for line in lines if line["text"] == "Your weapon system is available.")
            self.assertGreater(len(prose["tops"]), 1, "the prose line wraps on a phone")
            self.assertLessEqual(prose["width"], room)
            # The frame fits shrunk, or the view scrolls sideways to it.
            widest = max(line["width"] for line in frame)
            if widest > room:
                self.assertGreater(s.js("const log = document.getElementById('log');"
                                        "return log.scrollWidth - log.clientWidth"), 0)


if __name__ == "__main__":
    crisis_page.main()
