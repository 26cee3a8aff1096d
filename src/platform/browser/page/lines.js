// The game's plain text (the same stream as `crisis --plain`) as whole lines for the page's log,
// which a screen reader reads out. Pure: it tells a view what to do, so it is tested alone.
//
// A line is said when it ends, so a line the game types out letter by letter is said once,
// whole; the unfinished line is said when the game waits for a key (a prompt). What the player
// types goes into the line quietly (the screen reader has read each key already), and the line
// editor's erase takes it back. A new screen starts a new group. At most `kept` lines stay.

import { LogNews } from "./contract.js";

export { LogNews };

export const KEPT_LINES = 300;

const isBlank = (text) => text.trim() === "";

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
  }

  newScreen() {
    this.endLine();
    this.groupWanted = true;
  }

  openLine() {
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

  sayPending() {
    if (this.pending === "") return;
    this.view.say(this.pending);
    this.open += this.pending;
    this.pending = "";
  }

  // The game waits for a key: the line so far is a prompt, said now. The line is open even
  // when empty, so what the player types goes into a line that is already there.
  prompt() {
    if (this.open === null) this.openLine();
    this.sayPending();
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
      if (!isBlank(this.pending)) {
        this.openLine();
        this.sayPending();
      }
    } else {
      this.sayPending();
    }
    if (this.open !== null && isBlank(this.open)) {
      this.view.dropLine();
      --this.lines;
      if (--this.groupLines === 0) this.groupWanted = true;
    }
    this.open = null;
    this.pending = "";
  }
}
