// The page's log of the game's text: a live region (role log, polite) that a screen reader
// reads out line by line, kept to the last few hundred lines for review with the reader's own
// keys, and shown on request as the text view, large text where prose reflows and a frame's or
// columns' lines keep their columns. Its lines come from the browser device's plain stream
// through lines.js; the canvas is only the picture of them.

import { GameText, LogNews, isLaidOut, isPrompt, lastScreenOf } from "./lines.js";
import { codeInLine } from "./spelling.js";
import { showCode } from "./status.js";

const decoder = new TextDecoder();
// A monospace font's advance, in its size, with a little to spare (most are 0.6).
const ADVANCE = 0.61;
// A frame's lines shrink to fit the text view down to this part of its size, then scroll.
const LEAST_SCALE = 0.6;
let log = null;
let text = null;
let shown = false;    // the text view is on
let following = true; // the text view shows the newest line (the player has not scrolled up)
let widestLaidOut = 0;  // the columns of the widest line of a frame or of columns in the log
let heldText = null;    // a fast replay's text since its last new screen, not yet in the log
let waitSaidAt = -1;    // the log's readings when the page last said that the game waits

// Lines as elements: a group for each screen, a paragraph for each line, the player's typing in
// a part of its own that is never read out (the reader has read each key as it was typed).
const view = {
  group: null,
  line: null,
  newGroup() {
    this.group = document.createElement("div");
    this.group.setAttribute("role", "group");
    log.appendChild(this.group);
  },
  newLine() {
    this.line = document.createElement("p");
    this.group.appendChild(this.line);
  },
  say(words) {
    this.line.appendChild(document.createTextNode(words));
    const whole = this.line.textContent;
    if (isLaidOut(whole)) markLaidOut(this.line, whole);
    const code = codeInLine(whole);
    if (code !== null) showCode(code);
  },
  echo(typed) {
    const last = this.line.lastChild;
    if (last && last.nodeName === "SPAN") {
      last.textContent += typed;
      return;
    }
    const quiet = document.createElement("span");
    quiet.setAttribute("aria-live", "off");
    quiet.textContent = typed;
    this.line.appendChild(quiet);
  },
  erase() {
    let last = this.line.lastChild;
    while (last && last.textContent === "") {
      last.remove();
      last = this.line.lastChild;
    }
    if (!last) return;
    last.textContent = [...last.textContent].slice(0, -1).join("");
    if (last.textContent === "") last.remove();
  },
  dropLine() {
    const group = this.line.parentNode;
    this.line.remove();
    if (!group.firstChild) group.remove();
  },
  forgetOldest() {
    const group = log.firstChild;
    group.firstChild.remove();
    if (!group.firstChild) group.remove();
  },
};

function markLaidOut(line, whole) {
  line.classList.add("laid-out");
  const columns = [...whole.trimEnd()].length;
  if (columns <= widestLaidOut) return;
  widestLaidOut = columns;
  fitLaidOut();
}

// The lines of frames and columns at the size that fits the widest of them in the text view,
// within bounds; the view scrolls sideways past them.
function fitLaidOut() {
  if (!shown || widestLaidOut === 0) return;
  const style = getComputedStyle(log);
  const room = log.clientWidth - parseFloat(style.paddingLeft) - parseFloat(style.paddingRight);
  const needed = widestLaidOut * ADVANCE * parseFloat(style.fontSize);
  const scale = Math.min(1, Math.max(LEAST_SCALE, room / needed));
  log.style.setProperty("--laid-out-scale", scale.toFixed(3));
}

// Takes the page's log element.
export function openLog(element) {
  log = element;
  text = new GameText(view);
  log.addEventListener("scroll", () => {
    following = log.scrollTop + log.clientHeight >= log.scrollHeight - 4;
  });
  // The text view reflowed (the window resized, the screen fitted again) stays on its newest line.
  new ResizeObserver(() => {
    fitLaidOut();
    if (shown && following) log.scrollTop = log.scrollHeight;
  }).observe(log);
}

// Text from the browser device (UTF-8 bytes of the plain stream) and what it is (LogNews).
export function takeLog(bytes, news) {
  const words = bytes.length ? decoder.decode(bytes) : "";
  if (heldText !== null) {
    heldText = news === LogNews.NEW_SCREEN ? "" : heldText + words;
    return;
  }
  text.take(words, news);
  if (shown && following) log.scrollTop = log.scrollHeight;
}

// Whether the page should say that the game waits for a key, as it does now: null where the
// last line read asks for one, else "again" where it said so at the last wait and nothing has
// been read since, or "first".
export function waitUnasked() {
  if (isPrompt(text.lastRead)) return null;
  const again = text.readings === waitSaidAt;
  waitSaidAt = text.readings;
  return again ? "again" : "first";
}

// A fast replay's text stays out of the log as it comes, but for its last screen's, which the
// log takes at the end of the run: its whole game read at once would be a flood.
export function holdLog() {
  heldText = "";
}

// The run is over: the line it left unfinished (a replay's last prompt) is read.
export function endLog() {
  if (heldText !== null) {
    const last = lastScreenOf(heldText);
    heldText = null;
    text.take(last, LogNews.TEXT);
  }
  text.newScreen();
  if (shown && following) log.scrollTop = log.scrollHeight;
}

// A new run's text starts a group of its own; the last run's stays above it for review.
export function restartLog() {
  heldText = null;
  showCode(null);
  if (text) text.restart();
}

// The text view on or off: the log shown as large text, scrolled to its newest line, and a
// stop for Tab, where the cursor keys scroll it and every other key plays (main.js).
export function showTextView(on) {
  shown = on;
  if (on) {
    log.tabIndex = 0;
    following = true;
    fitLaidOut();
    log.scrollTop = log.scrollHeight;
    log.scrollIntoView({ block: "nearest" });
  } else {
    log.removeAttribute("tabindex");
  }
}
