// The log's lines under Node's own test runner: the plain stream, as the browser device sends
// it, to whole lines said once, the player's typing kept quiet, and groups at each new screen.

import assert from "node:assert/strict";
import test from "node:test";

import { GameText, LogNews } from "../../../src/platform/browser/page/lines.js";

const { TEXT, TYPED, NEW_SCREEN, WAITING_FOR_KEY } = LogNews;

// A view that keeps what a page would hold: groups of lines, each with its whole text and what
// of it was read out, and every reading in order.
class Transcript {
  constructor() {
    this.groups = [];
    this.readings = [];
  }
  get line() {
    const group = this.groups[this.groups.length - 1];
    return group[group.length - 1];
  }
  newGroup() { this.groups.push([]); }
  newLine() { this.groups[this.groups.length - 1].push({ shown: "", said: "" }); }
  say(text) {
    this.line.shown += text;
    this.line.said += text;
    this.readings.push(text);
  }
  echo(text) { this.line.shown += text; }
  erase() { this.line.shown = [...this.line.shown].slice(0, -1).join(""); }
  dropLine() {
    this.groups[this.groups.length - 1].pop();
    if (this.groups[this.groups.length - 1].length === 0) this.groups.pop();
  }
  forgetOldest() {
    this.groups[0].shift();
    if (this.groups[0].length === 0) this.groups.shift();
  }
  shown() { return this.groups.map((group) => group.map((line) => line.shown)); }
}

function play(steps, kept) {
  const view = new Transcript();
  const text = new GameText(view, kept);
  for (const [news, chunk = ""] of steps) text.take(chunk, news);
  return view;
}

// Each letter as the briefing types it out: one chunk a letter, as each delay shows it.
const typedOut = (line) => [...line].map((letter) => [TEXT, letter]);

test("whole lines, said once each", () => {
  const cases = [
    ["lines written in one go", [[TEXT, "Shields 40/40\nWeapon Level 20\n"]],
      [["Shields 40/40", "Weapon Level 20"]], ["Shields 40/40", "Weapon Level 20"]],
    ["a line typed out letter by letter is one reading, when it ends",
      [...typedOut("This mission is TOP SECRET!"), [TEXT, "\n"]],
      [["This mission is TOP SECRET!"]], ["This mission is TOP SECRET!"]],
    ["an unfinished line is not said while the game goes on",
      typedOut("GOOD"), [], []],
    ["empty and blank lines are left out", [[TEXT, "a\n\n   \nb\n"]], [["a", "b"]], ["a", "b"]],
    ["the line so far is said when the game waits for a key",
      [[TEXT, "Press any key to continue"], [WAITING_FOR_KEY]],
      [["Press any key to continue"]], ["Press any key to continue"]],
    ["a prompt that ends after the key is not said again",
      [[TEXT, "Do you wish to load a saved game? "], [WAITING_FOR_KEY], [TEXT, "\nWhat is your first name? "],
        [WAITING_FOR_KEY]],
      [["Do you wish to load a saved game? ", "What is your first name? "]],
      ["Do you wish to load a saved game? ", "What is your first name? "]],
    ["the game's answer on the line of a wait is said as it ends",
      [[TEXT, "[R]etreat!\n"], [WAITING_FOR_KEY], [TEXT, "You destroy 53 deflector shields.\n"]],
      [["[R]etreat!", "You destroy 53 deflector shields."]],
      ["[R]etreat!", "You destroy 53 deflector shields."]],
    ["a wait on a line the game adds to after the key says only what is new",
      [[TEXT, "Ready"], [WAITING_FOR_KEY], [TEXT, ", set"], [WAITING_FOR_KEY], [TEXT, ", go\n"]],
      [["Ready, set, go"]], ["Ready", ", set", ", go"]],
    ["a wait with nothing new says nothing more",
      [[TEXT, "Q to QUIT "], [WAITING_FOR_KEY], [WAITING_FOR_KEY]], [["Q to QUIT "]], ["Q to QUIT "]],
    ["a wait on an empty line that stays empty leaves no line",
      [[TEXT, "a\n"], [WAITING_FOR_KEY], [TEXT, "\n"]], [["a"]], ["a"]],
  ];
  for (const [name, steps, shown, readings] of cases) {
    const view = play(steps);
    assert.deepEqual(view.shown(), shown.length ? shown : [], name);
    assert.deepEqual(view.readings, readings, name);
  }
});

test("the player's typing is kept quiet, and Backspace corrects it", () => {
  const cases = [
    ["a name typed after its prompt",
      [[TEXT, "What is your first name? "], [WAITING_FOR_KEY], [TYPED, "A"], [WAITING_FOR_KEY],
        [TYPED, "n"], [WAITING_FOR_KEY], [TEXT, "\n"]],
      [["What is your first name? An"]], ["What is your first name? "]],
    ["Backspace takes the last letter typed back",
      [[TEXT, "Name? "], [WAITING_FOR_KEY], [TYPED, "A"], [WAITING_FOR_KEY], [TYPED, "x"], [WAITING_FOR_KEY],
        [TEXT, "\b \b"], [WAITING_FOR_KEY], [TYPED, "b"], [WAITING_FOR_KEY], [TEXT, "\n"]],
      [["Name? Ab"]], ["Name? "]],
    ["a line typed on a line of its own is kept, never said",
      [[TEXT, "What is the file name of the saved game?[No extension]\n"], [WAITING_FOR_KEY],
        [TYPED, "W"], [WAITING_FOR_KEY], [TYPED, "E"], [WAITING_FOR_KEY], [TYPED, "B"], [WAITING_FOR_KEY],
        [TEXT, "\nEnter your verification code!\n"], [WAITING_FOR_KEY]],
      // The wait at the end opens an empty line for the code to be typed into.
      [["What is the file name of the saved game?[No extension]", "WEB", "Enter your verification code!", ""]],
      ["What is the file name of the saved game?[No extension]", "Enter your verification code!"]],
    ["a typed line erased whole leaves no line",
      [[WAITING_FOR_KEY], [TYPED, "x"], [WAITING_FOR_KEY], [TEXT, "\b \b"], [WAITING_FOR_KEY], [TEXT, "\n"]],
      [], []],
    ["a typed character beyond the basic plane is one character to erase",
      [[TEXT, "? "], [WAITING_FOR_KEY], [TYPED, "\u{1F600}"], [WAITING_FOR_KEY], [TEXT, "\b \b"],
        [WAITING_FOR_KEY], [TEXT, "\n"]],
      [["? "]], ["? "]],
  ];
  for (const [name, steps, shown, readings] of cases) {
    const view = play(steps);
    assert.deepEqual(view.shown(), shown, name);
    assert.deepEqual(view.readings, readings, name);
  }
});

test("each new screen starts a group, and a run's restart another", () => {
  const view = new Transcript();
  const text = new GameText(view);
  text.take("Press any key to continue", TEXT);
  text.take("", WAITING_FOR_KEY);
  text.take("\n\n", NEW_SCREEN);
  text.take("\n", NEW_SCREEN);  // a screen cleared twice makes no empty group
  text.take("Do you wish to load a saved game? ", TEXT);
  text.take("", WAITING_FOR_KEY);
  text.restart();
  text.take("  The Federation's last hope is a Crisis type spaceship.\n", TEXT);
  assert.deepEqual(view.shown(), [["Press any key to continue"], ["Do you wish to load a saved game? "],
    ["  The Federation's last hope is a Crisis type spaceship."]]);
});

test("the log keeps the last lines only", () => {
  const steps = [];
  for (let n = 1; n <= 25; ++n) steps.push([n % 10 === 0 ? NEW_SCREEN : TEXT, "line " + n + "\n"]);
  steps.push([TEXT, "prompt "], [WAITING_FOR_KEY]);
  const view = play(steps, 7);
  assert.deepEqual(view.shown(), [["line 20"], ["line 21", "line 22", "line 23", "line 24", "line 25",
    "prompt "]]);
});
