// The game's plain text (the same stream as `crisis --plain`) as whole lines for the page's log,
// which a screen reader reads out. Pure: it tells a view what to do, so it is tested alone.
//
// A line is said when it ends, so a line the game types out letter by letter is said once,
// whole; the unfinished line is said when the game waits for a key (a prompt). What the player
// types goes into the line quietly (the screen reader has read each key already), and the line
// editor's erase takes it back. A new screen starts a new group. At most `kept` lines stay.
//
// What the game shows again after a key, unchanged (a menu after a key that chose nothing, the
// shop's price list after each purchase), is not read again: the lines written since the last
// wait that end the same as those written before it are left out, so only what the key changed
// is read. Such lines are held back as they come, until it is known whether they end the text
// before the next wait.

import { LogNews } from "./contract.js";

export { LogNews };

export const KEPT_LINES = 300;

const isBlank = (text) => text.trim() === "";

// The game's prompts, as its text words them: a question, a menu's choices, the shop's keys, a
// request for a key or for the code. Where the game waits after anything else ("GOOD LUCK!!!",
// a shot, a level gained) nothing it says asks for a key.
const PROMPT = /\?|^\s*\[[^\]]\]|Q to QUIT|Press any key|Enter your verification code/;

export function isPrompt(line) {
  return PROMPT.test(line);
}

// A line of a frame or of columns, whose columns a reflowing view keeps: box drawing, or words
// set apart by three blanks or more.
export function isLaidOut(line) {
  return /[\u2500-\u257f]|\S {3,}\S/.test(line);
}

// The end of a text that fills the last `rows` rows of a screen `columns` wide, as the screen
// shows it: whole lines, each as many rows as it wraps to.
export function lastScreenOf(text, rows = 25, columns = 80) {
  const lines = text.split("\n");
  let first = lines.length;
  for (let used = 0; first > 0; --first) {
    used += Math.max(1, Math.ceil([...lines[first - 1]].length / columns));
    if (used > rows) break;
  }
  return lines.slice(first).join("\n");
}

function commonEnd(a, b) {
  let n = 0;
  while (n < a.length && n < b.length && a[a.length - 1 - n] === b[b.length - 1 - n]) ++n;
  return n;
}

// The view: newGroup(), newLine(), say(text) (added to the open line and read out),
// echo(text) (added quietly), erase() (the open line's last character goes), dropLine() (the
// open line goes, unread: it held nothing; so does its group if that leaves it empty),
// forgetOldest() (the oldest line goes, and its group if that leaves it empty).
export class GameText {
  constructor(view, kept = KEPT_LINES) {
    this.view = view;
    this.kept = kept;
    this.lines = 0;          // lines the view holds, the open one included
    this.groupLines = 0;     // of them, in the newest group
    this.pending = "";       // text of the current line not yet given to the view
    this.open = null;        // the current line as the view has it, or null: its text so far
    this.groupWanted = true; // the next line starts a new group
    this.lastRead = "";      // the last line read out, or left out as read before
    this.readings = 0;       // how many times a line was read out or left out so
    this.before = [];        // the lines read (or left out) before the last wait, in order
    this.since = [];         // those since the last wait
    this.held = [];          // of those, the last ones, not given to the view yet
    this.leftOut = 0;        // how many lines the last wait's text left out at its end
  }

  // Text from the device and what it is.
  take(text, news) {
    if (news === LogNews.TYPED) {
      this.typed(text);
    } else {
      for (const character of text) {
        if (character === "\n") this.endLine();
        else if (character === "\b") this.eraseOne();
        else this.pending += character;
      }
    }
    if (news === LogNews.NEW_SCREEN) this.newScreen();
    if (news === LogNews.WAITING_FOR_KEY) this.prompt();
  }

  // A new run: what was left unfinished ends, and its text starts a new group.
  restart() {
    this.endLine();
    this.newScreen();
    this.before = [];
    this.since = [];
    this.leftOut = 0;
  }

  newScreen() {
    this.endLine();
    this.sayHeld();
    this.groupWanted = true;
  }

  openLine() {
    this.sayHeld();
    if (this.groupWanted) {
      this.view.newGroup();
      this.groupWanted = false;
      this.groupLines = 0;
    }
    this.view.newLine();
    this.open = "";
    ++this.groupLines;
    if (++this.lines > this.kept) {
      this.view.forgetOldest();
      --this.lines;
      this.groupLines = Math.min(this.groupLines, this.lines);
    }
  }

  read(line) {
    this.lastRead = line;
    ++this.readings;
  }

  sayPending() {
    if (this.pending === "") return;
    this.view.say(this.pending);
    this.open += this.pending;
    this.pending = "";
    this.read(this.open);
  }

  // A whole line at once: said, or held while it is one of the lines read before the last wait.
  wholeLine(line) {
    this.since.push(line);
    if (this.before.includes(line)) {
      this.held.push(line);
      return;
    }
    this.openLine();
    this.pending = line;
    this.sayPending();
    this.open = null;
  }

  // The held lines are read: they are not the end of the text before a wait.
  sayHeld() {
    const held = this.held;
    this.held = [];
    for (const line of held) {
      this.openLine();
      this.pending = line;
      this.sayPending();
      this.open = null;
    }
  }

  // The game waits after whole lines: those of the held lines that end the text the same way as
  // before the last wait are left out. Where all the text since is the same as before, it
  // leaves out no more than the last wait did, so a line the key brought (a refusal said twice)
  // is read again; where only part of it is, no less, so a menu with a choice gone is read whole.
  settleHeld() {
    if (this.since.length === 0) return;  // only typing, or nothing, since the last wait
    let leftOut = Math.min(commonEnd(this.since, this.before), this.held.length);
    const whole = leftOut === this.since.length;
    if (whole && this.leftOut > 0 && this.leftOut < leftOut) leftOut = this.leftOut;
    else if (!whole && leftOut < this.leftOut) leftOut = 0;
    const kept = this.held.splice(this.held.length - leftOut);
    this.sayHeld();
    for (const line of kept) this.read(line);
    this.leftOut = leftOut;
  }

  // The game waits for a key: the line so far is a prompt, said now.
  prompt() {
    if (this.open === null && this.pending === "") {
      this.settleHeld();
    } else {
      if (this.open === null) {
        this.openLine();
        if (!isBlank(this.pending)) this.since.push(this.pending);
      }
      this.sayPending();
    }
    if (this.since.length > 0) {
      this.before = this.since;
      this.since = [];
    }
  }

  typed(text) {
    if (this.open === null) this.openLine();
    this.sayPending();
    this.view.echo(text);
    this.open += text;
  }

  eraseOne() {
    if (this.pending !== "") {
      this.pending = [...this.pending].slice(0, -1).join("");
    } else if (this.open) {
      this.view.erase();
      this.open = [...this.open].slice(0, -1).join("");
    }
  }

  endLine() {
    if (this.open === null) {
      if (!isBlank(this.pending)) this.wholeLine(this.pending);
    } else {
      this.sayPending();
      if (isBlank(this.open)) {
        this.view.dropLine();
        --this.lines;
        if (--this.groupLines === 0) this.groupWanted = true;
      }
    }
    this.open = null;
    this.pending = "";
  }
}
