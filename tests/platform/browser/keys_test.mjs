// The page's key table under Node's own test runner: browser key events to the DOS bytes the
// game reads, as the C++ key decoder's tests do for a terminal's bytes.

import assert from "node:assert/strict";
import test from "node:test";

import { EXTENDED, bytesOfText, keyOf } from "../../../src/platform/browser/page/keys.js";

// A keydown event as a browser gives it.
function event(key, { shift = false, ctrl = false, alt = false, altGraph = false, code = "" } = {}) {
  return {
    key, code, shiftKey: shift, ctrlKey: ctrl, altKey: alt,
    getModifierState: (name) => name === "AltGraph" && altGraph,
  };
}

const x = (scanCode) => EXTENDED + scanCode;

test("each key gives its DOS byte or scan code", () => {
  const cases = [
    ["a letter is typed text", event("q"), undefined],
    ["a digit is typed text", event("7"), undefined],
    ["Enter", event("Enter"), 13],
    ["Backspace", event("Backspace"), 8],
    ["Escape", event("Escape"), 27],
    ["Tab is the page's, for its controls", event("Tab"), null],
    ["so is Shift-Tab", event("Tab", { shift: true }), null],
    ["F1", event("F1"), x(59)],
    ["Shift-F1", event("F1", { shift: true }), x(84)],
    ["Ctrl-F1", event("F1", { ctrl: true }), x(94)],
    ["Alt-F1", event("F1", { alt: true }), x(104)],
    ["F10", event("F10"), x(68)],
    ["Alt-F10", event("F10", { alt: true }), x(113)],
    ["F11", event("F11"), x(133)],
    ["Shift-F11", event("F11", { shift: true }), x(135)],
    ["Ctrl-F12", event("F12", { ctrl: true }), x(138)],
    ["Alt-F12", event("F12", { alt: true }), x(140)],
    ["Home", event("Home"), x(71)],
    ["Shift-Home is Home", event("Home", { shift: true }), x(71)],
    ["Ctrl-Home", event("Home", { ctrl: true }), x(119)],
    ["Up", event("ArrowUp"), x(72)],
    ["Alt-Up", event("ArrowUp", { alt: true }), x(152)],
    ["PgUp", event("PageUp"), x(73)],
    ["Left", event("ArrowLeft"), x(75)],
    ["Ctrl-Left", event("ArrowLeft", { ctrl: true }), x(115)],
    ["Right", event("ArrowRight"), x(77)],
    ["End", event("End"), x(79)],
    ["Down", event("ArrowDown"), x(80)],
    ["Ctrl-Down", event("ArrowDown", { ctrl: true }), x(145)],
    ["PgDn", event("PageDown"), x(81)],
    ["Alt-PgDn", event("PageDown", { alt: true }), x(161)],
    ["Ins", event("Insert"), x(82)],
    ["Ctrl-Ins", event("Insert", { ctrl: true }), x(146)],
    ["Del", event("Delete"), x(83)],
    ["Alt-Del", event("Delete", { alt: true }), x(163)],
    ["Ctrl-A", event("a", { ctrl: true }), 1],
    ["Ctrl-Z with Shift", event("Z", { ctrl: true, shift: true }), 26],
    ["Ctrl-S is a key", event("s", { ctrl: true }), 19],
    ["Ctrl-[", event("[", { ctrl: true }), 27],
    ["Ctrl-\\", event("\\", { ctrl: true }), 28],
    ["Ctrl-_", event("_", { ctrl: true }), 31],
    ["Ctrl-Space", event(" ", { ctrl: true }), x(3)],
    ["Ctrl-@", event("@", { ctrl: true }), x(3)],
    ["Ctrl with a digit gives nothing", event("5", { ctrl: true }), null],
    ["Alt-Q", event("q", { alt: true }), x(16)],
    ["Alt-A", event("A", { alt: true }), x(30)],
    ["Alt-M", event("m", { alt: true }), x(50)],
    ["Alt-1", event("1", { alt: true }), x(120)],
    ["Alt-0", event("0", { alt: true }), x(129)],
    ["Alt with a symbol gives nothing", event(",", { alt: true }), null],
    ["Alt on a Cyrillic layout takes the key's place", event("й", { alt: true, code: "KeyQ" }), x(16)],
    ["Ctrl on a Cyrillic layout takes the key's place", event("ф", { ctrl: true, code: "KeyA" }), 1],
    ["AltGr with a key is typed text", event("@", { ctrl: true, alt: true, altGraph: true }), undefined],
  ];
  for (const [name, keyEvent, expected] of cases) assert.equal(keyOf(keyEvent), expected, name);
});

test("typed text becomes code page 437 bytes", () => {
  const byteOf = new Map([[0xe9, 130], [0xa3, 156]]);
  const cases = [
    ["ASCII as typed", "Anna 9!", [65, 110, 110, 97, 32, 57, 33]],
    ["a line feed is Enter", "a\nb", [97, 13, 98]],
    ["a character code page 437 has", "café £", [99, 97, 102, 130, 32, 156]],
    ["one it has not is dropped", "a€b", [97, 98]],
    ["control characters are dropped", "a\tb\u0007\u007f", [97, 98]],
    ["a character beyond the basic plane is dropped", "a😀b", [97, 98]],
  ];
  for (const [name, text, expected] of cases) assert.deepEqual(bytesOfText(text, byteOf), expected, name);
});
