// The keyboard as a PC gives it: a browser's key event to the DOS byte the game reads, or an
// extended key (EXTENDED + its scan code). Pure: no page in it, so its tables are tested alone.

import { EXTENDED_KEY } from "./contract.js";

export const EXTENDED = EXTENDED_KEY;

// Scan codes of the function and editing keys: plain, Shift, Ctrl, Alt.
const EXTENDED_KEYS = {
  Home: [71, 71, 119, 151], ArrowUp: [72, 72, 141, 152], PageUp: [73, 73, 132, 153],
  ArrowLeft: [75, 75, 115, 155], ArrowRight: [77, 77, 116, 157], End: [79, 79, 117, 159],
  ArrowDown: [80, 80, 145, 160], PageDown: [81, 81, 118, 161], Insert: [82, 82, 146, 162],
  Delete: [83, 83, 147, 163],
  F11: [133, 135, 137, 139], F12: [134, 136, 138, 140],
};
for (let n = 1; n <= 10; ++n) EXTENDED_KEYS["F" + n] = [58 + n, 83 + n, 93 + n, 103 + n];

// Alt with a letter or digit gives that key's scan code.
const ALT_SCAN_CODES = {};
[["qwertyuiop", 16], ["asdfghjkl", 30], ["zxcvbnm", 44], ["123456789", 120]].forEach(
  ([keys, first]) => [...keys].forEach((key, i) => { ALT_SCAN_CODES[key] = first + i; }));
ALT_SCAN_CODES["0"] = 129;

// Ctrl with these gives the control bytes after the letters; Ctrl-@ (Ctrl-Space) is 0 3.
const CTRL_SYMBOLS = { "[": 27, "\\": 28, "]": 29, "^": 30, "_": 31, "@": EXTENDED + 3, " ": EXTENDED + 3 };

// A letter or digit for Ctrl and Alt: the one typed where it is Latin, else the key's place.
function latinKey(event) {
  if (/^[a-zA-Z0-9]$/.test(event.key)) return event.key.toLowerCase();
  const place = /^(?:Key([A-Z])|Digit([0-9]))$/.exec(event.code || "");
  return place ? (place[1] || place[2]).toLowerCase() : null;
}

// The key of a keydown event: its byte, EXTENDED + a scan code, null for a key the game does
// not take, or undefined where the event is typed text (its key is the character).
export function keyOf(event) {
  const altGraph = event.getModifierState && event.getModifierState("AltGraph");
  const ctrl = event.ctrlKey && !altGraph;
  const alt = event.altKey && !altGraph;
  const codes = EXTENDED_KEYS[event.key];
  if (codes) return EXTENDED + (ctrl ? codes[2] : alt ? codes[3] : event.shiftKey ? codes[1] : codes[0]);
  switch (event.key) {
    case "Enter": return 13;
    case "Backspace": return 8;
    case "Escape": return 27;
    // The page's own: Tab and Shift-Tab move between the game and the page's controls (the
    // game only shows a menu again for them, and a typed line drops them).
    case "Tab": return null;
  }
  if (ctrl && CTRL_SYMBOLS[event.key] !== undefined) return CTRL_SYMBOLS[event.key];
  if (ctrl || alt) {
    const key = latinKey(event);
    if (ctrl && key && key >= "a" && key <= "z") return key.charCodeAt(0) - 96;
    if (!ctrl && key && ALT_SCAN_CODES[key]) return EXTENDED + ALT_SCAN_CODES[key];
    return null;
  }
  return undefined;
}

// The bytes of typed text: a line feed is Enter, ASCII as typed, other characters as their code
// page 437 byte where `byteOf` (a Map from code point to byte) has one; the rest is dropped.
export function bytesOfText(text, byteOf) {
  const bytes = [];
  for (const character of text) {
    const point = character.codePointAt(0);
    if (point === 10) bytes.push(13);
    else if (point >= 32 && point < 127) bytes.push(point);
    else if (byteOf.has(point)) bytes.push(byteOf.get(point));
  }
  return bytes;
}
