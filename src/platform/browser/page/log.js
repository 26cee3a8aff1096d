// The page's log of the game's text: a live region (role log, polite) that a screen reader
// reads out line by line, kept to the last few hundred lines for review with the reader's own
// keys, and shown on request as the text view, large text that reflows. Its lines come from the
// browser device's plain stream through lines.js; the canvas is only the picture of them.

import { GameText } from "./lines.js";

const decoder = new TextDecoder();
let log = null;
let text = null;
let shown = false;    // the text view is on
let following = true; // the text view shows the newest line (the player has not scrolled up)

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

// Takes the page's log element.
export function openLog(element) {
  log = element;
  text = new GameText(view);
  log.addEventListener("scroll", () => {
    following = log.scrollTop + log.clientHeight >= log.scrollHeight - 4;
  });
  // The text view reflowed (the window resized, the screen fitted again) stays on its newest line.
  new ResizeObserver(() => { if (shown && following) log.scrollTop = log.scrollHeight; }).observe(log);
}

// Text from the browser device (UTF-8 bytes of the plain stream) and what it is (LogNews).
export function takeLog(bytes, news) {
  text.take(bytes.length ? decoder.decode(bytes) : "", news);
  if (shown && following) log.scrollTop = log.scrollHeight;
}

// A new run's text starts a group of its own; the last run's stays above it for review.
export function restartLog() {
  if (text) text.restart();
}

// The text view on or off: the log shown as large text, scrolled to its newest line, and a
// stop for Tab, where the cursor keys scroll it and every other key plays (main.js).
export function showTextView(on) {
  shown = on;
  if (on) {
    log.tabIndex = 0;
    following = true;
    log.scrollTop = log.scrollHeight;
    log.scrollIntoView({ block: "nearest" });
  } else {
    log.removeAttribute("tabindex");
  }
}
