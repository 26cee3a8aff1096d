// The page's own words about the game, never the game's text (the log holds that): in its status
// line, read politely, the game waiting for a key where nothing it says asks for one, a save the
// storage holds, a replay begun and ended, the end of a run; and, on a line of its own, the
// verification code spelled out.

import { spell } from "./spelling.js";

// Two wordings, taken in turn for waits in a row with nothing read between, so the line
// changes and is read again.
const WAITING = ["The game waits: press a key to go on.", "The game waits again: press a key to go on."];

let statusLine = null;
let codeLine = null;
let waitSaid = false;  // the status line says the game waits
let lastWait = 1;      // the wording said at the last wait
let codeSpelled = null;

// Takes the page's status line and its line for the spelled code.
export function openStatus(statusElement, codeElement) {
  statusLine = statusElement;
  codeLine = codeElement;
}

export function say(words) {
  waitSaid = false;
  statusLine.textContent = words;
}

// The game waits for a key where the last thing read asked for none; `again` where the page
// said so at the wait before, with nothing read since.
export function sayWaiting(again) {
  lastWait = again ? 1 - lastWait : 0;
  say(WAITING[lastWait]);
  waitSaid = true;
}

// A key went to the game: that it waited is no longer so.
export function keyTaken() {
  if (waitSaid) say("");
}

// The code the game showed, spelled out; said when it is a new one.
export function showCode(code) {
  if (code === codeSpelled) return;
  codeSpelled = code;
  codeLine.textContent = code === null ? "" : "Your verification code, spelled out: " + spell(code) + ".";
}
