"""The screen in every window, as Chromium lays the page out and composites it: windows from
320x480 to 3840x2160, upright and sideways, at device pixel ratios 1, 2 and 3, and a phone with
touch: the whole screen in view, nothing scrolls but the panel, nothing over the screen, the key
row wrapped inside the panel, and where a whole multiple of device pixels fits, every device
pixel the exact palette colour of the screen pixel it shows."""

import unittest

import crisis_page
from crisis_page import PALETTE, PageSession, serve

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


if __name__ == "__main__":
    crisis_page.main()
