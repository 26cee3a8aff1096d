// The page's layout under Node's own test runner: the screen whole in every window, crisp where a
// whole multiple of at least two device pixels fits, the panel beside or below and never over it.

import assert from "node:assert/strict";
import test from "node:test";

import { GAP, SCREEN_HEIGHT, SCREEN_WIDTH, largerSideways, layOut } from "../../../src/platform/browser/page/layout.js";

const REM = 16;
const near = (a, b, tolerance = 1e-6) => Math.abs(a - b) <= tolerance;

test("the windows players have", () => {
  // [name, width, height, ratio, text view, beside, whole multiple (0: the largest fit), width]
  const cases = [
    ["a 1920x1080 monitor", 1920, 1080, 1, false, true, 2, 1280],
    ["a 1280x800 laptop at ratio 2", 1280, 800, 2, false, true, 3, 960],
    ["a 1366x768 laptop: no whole multiple of 2 fits with the panel", 1366, 768, 1, false, true, 0, 1070],
    ["a 4K monitor at ratio 3", 3840, 2160, 3, false, true, 16, 3413.333333],
    ["a phone held upright: the largest fit, the panel below", 390, 844, 3, false, false, 0, 382],
    ["a phone held sideways: crisp, the panel beside", 844, 390, 3, false, true, 2, 426.666667],
    ["the smallest window", 320, 480, 1, false, false, 0, 312],
    ["a 1280x800 laptop at ratio 2 with the text view", 1280, 800, 2, true, true, 2, 640],
  ];
  for (const [name, width, height, ratio, textView, beside, whole, screenWidth] of cases) {
    const page = layOut(width, height, ratio, REM, textView);
    assert.equal(page.beside, beside, name);
    assert.equal(page.screen.whole, whole, name);
    assert.ok(near(page.screen.width, screenWidth, 1e-5), name + ": width " + page.screen.width);
  }
});

function overlaps(a, b) {
  return a.left < b.left + b.width - 1e-6 && b.left < a.left + a.width - 1e-6 &&
    a.top < b.top + b.height - 1e-6 && b.top < a.top + a.height - 1e-6;
}

test("every window from 320x480 to 3840x2160, upright and sideways", () => {
  const sizes = [];
  for (let short = 320; short <= 2160; short += 37) {
    for (let long = Math.max(480, short); long <= 3840; long += 113) sizes.push([short, long], [long, short]);
  }
  for (const [width, height] of sizes) {
    for (const ratio of [1, 1.5, 2, 3]) {
      for (const textView of [false, true]) {
        const name = `${width}x${height} at ${ratio}${textView ? " with the text view" : ""}`;
        const { screen, panel, beside } = layOut(width, height, ratio, REM, textView);
        // The whole screen in the window, its outline's room around it, the panel clear of both.
        assert.ok(screen.left >= GAP - 1e-6 && screen.top >= GAP - 1e-6, name);
        assert.ok(screen.left + screen.width <= width - GAP + 1e-6, name);
        assert.ok(screen.top + screen.height <= height - GAP + 1e-6, name);
        const outlined = { left: screen.left - GAP, top: screen.top - GAP,
          width: screen.width + 2 * GAP, height: screen.height + 2 * GAP };
        assert.ok(!overlaps(outlined, panel), name + ": the panel over the screen");
        assert.ok(panel.left + panel.width <= width + 1e-6 && panel.top + panel.height <= height + 1e-6, name);
        // The panel's least room: 18 rem beside, 7 below (26 and 16 for the text view), or half;
        // less a CSS pixel at most, where its edge goes to a whole device pixel.
        assert.ok(beside ? panel.width >= Math.min((textView ? 26 : 18) * REM, width / 2) - 1
          : panel.height >= Math.min((textView ? 16 : 7) * REM, height / 2) - 1, name + ": the panel's room");
        assert.ok(near(panel.left * ratio, Math.round(panel.left * ratio)), name);
        assert.ok(near(panel.top * ratio, Math.round(panel.top * ratio)), name);
        // The screen's aspect kept, and it starts on a whole device pixel.
        assert.ok(near(screen.width / screen.height, SCREEN_WIDTH / SCREEN_HEIGHT, 0.02), name);
        assert.ok(near(screen.left * ratio, Math.round(screen.left * ratio)), name);
        assert.ok(near(screen.top * ratio, Math.round(screen.top * ratio)), name);
        if (screen.whole >= 2) {
          assert.ok(near(screen.width * ratio, SCREEN_WIDTH * screen.whole, 1e-6), name);
          assert.ok(near(screen.height * ratio, SCREEN_HEIGHT * screen.whole, 1e-6), name);
        } else {
          assert.equal(screen.whole, 0, name);
          // Not whole: no multiple of 2 fits the screen's room, and the screen fills the room
          // one way (to a device pixel).
          const roomWidth = width - (beside ? Math.min((textView ? 26 : 18) * REM, width / 2) : 0) - 2 * GAP;
          const roomHeight = height - (beside ? 0 : Math.min((textView ? 16 : 7) * REM, height / 2)) - 2 * GAP;
          assert.ok(2 * SCREEN_WIDTH / ratio > roomWidth + 1e-6 || 2 * SCREEN_HEIGHT / ratio > roomHeight + 1e-6,
            name + ": a whole multiple of 2 fits");
          assert.ok(screen.width > roomWidth - 2 / ratio || screen.height > roomHeight - 2 / ratio,
            name + ": not the largest fit");
        }
      }
    }
  }
});

test("a window held upright that shows the screen larger turned sideways", () => {
  // [name, width, height, ratio, text view, larger sideways]
  const cases = [
    ["a phone held upright: larger and crisp sideways", 390, 844, 3, false, true],
    ["a phone held upright with the text view", 390, 844, 3, true, true],
    ["a phone at ratio 2.625", 412, 915, 2.625, false, true],
    ["a phone at ratio 2", 360, 740, 2, false, true],
    ["a small phone, which gains a few pixels only", 320, 568, 2, false, false],
    ["a phone held sideways", 844, 390, 3, false, false],
    ["a tablet held upright, crisp already", 768, 1024, 2, false, false],
    ["a square window", 800, 800, 1, false, false],
  ];
  for (const [name, width, height, ratio, textView, larger] of cases) {
    assert.equal(largerSideways(width, height, ratio, REM, textView), larger, name);
  }
});
