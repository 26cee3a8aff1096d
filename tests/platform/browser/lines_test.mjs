// The log's lines under Node's own test runner: the plain stream, as the browser device sends
// it, to whole lines said once, the player's typing kept quiet, groups at each new screen, what
// the game shows again unchanged left out, and the game's prompts told from its other waits.

import assert from "node:assert/strict";
import test from "node:test";

import { GameText, LogNews, isLaidOut, isPrompt, lastScreenOf } from "../../../src/platform/browser/page/lines.js";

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
      [["What is the file name of the saved game?[No extension]", "WEB", "Enter your verification code!"]],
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

// The shop as the game writes it (the frame's rules are no text) and its waits.
const FRAME = ["\u2502 Phaser POWER \u2502 Shield POWER  \u2502 Photon Torp. \u2502\n",
  "\u2502  10 per unit \u2502   1 per unit  \u2502 100 PER UNIT \u2502\n",
  "       1               2               3            Q to QUIT \n"].join("");
const REFUSED = "You do not have enough score points.\n";
const MENU = "Do you wish to...\n[L]aunch Photons\n[F]ire Phasers\n[R]etreat!\n";
const round = (yours, his, menu = MENU) => "\nYour sheilds " + yours + "\nHis shields " + his + "\n\n" + menu;

// Each step the game's text before a wait: what is read out, in lines, after each wait.
function readAfterEachWait(texts) {
  const view = new Transcript();
  const text = new GameText(view);
  const read = [];
  for (const chunk of texts) {
    const before = view.readings.length;
    text.take(chunk, TEXT);
    text.take("", WAITING_FOR_KEY);
    read.push(view.readings.slice(before).map((line) => line.trim()));
  }
  return { read, view, text };
}

test("what the game shows again unchanged is not read again", () => {
  const frame = FRAME.trim().split("\n").map((line) => line.trim());
  const cases = [
    ["the shop after a purchase, twice", ["Your score is 500.\n" + FRAME, FRAME, FRAME],
      [["Your score is 500.", ...frame], [], []]],
    ["a refusal is read each time, the price list once",
      ["Your score is 0.\n" + FRAME, REFUSED + FRAME, REFUSED + FRAME, FRAME, REFUSED + FRAME],
      [["Your score is 0.", ...frame], [REFUSED.trim()], [REFUSED.trim()], [], [REFUSED.trim()]]],
    ["a menu after a key that chose nothing",
      ["Captian, Kor is hailing us!!!\nDo you wish to\n[O]pen\n[A]ttack\n", "Do you wish to\n[O]pen\n[A]ttack\n"],
      [["Captian, Kor is hailing us!!!", "Do you wish to", "[O]pen", "[A]ttack"], []]],
    ["the next round: what changed is read, the same menu is not",
      [round(42, 23), "You destroy 6 deflector shields.\nHe destroys 9 deflector shields.\n" + round(33, 17)],
      [["Your sheilds 42", "His shields 23", ...MENU.trim().split("\n")],
        ["You destroy 6 deflector shields.", "He destroys 9 deflector shields.", "Your sheilds 33", "His shields 17"]]],
    ["a menu with a choice gone is read whole",
      [round(42, 23), "You destroy 6 deflector shields.\n" + round(33, 17),
        "You destroy 50 deflector shields.\n" + round(33, 1, "Do you wish to...\n[F]ire Phasers\n[R]etreat!\n")],
      [["Your sheilds 42", "His shields 23", ...MENU.trim().split("\n")],
        ["You destroy 6 deflector shields.", "Your sheilds 33", "His shields 17"],
        ["You destroy 50 deflector shields.", "Your sheilds 33", "His shields 1", "Do you wish to...", "[F]ire Phasers",
          "[R]etreat!"]]],
    ["a line of the text before that comes back among new lines is read",
      ["Your sheilds 42\n[R]etreat!\n", "Your sheilds 42\nHis shields 9\n[R]etreat!\n"],
      [["Your sheilds 42", "[R]etreat!"], ["Your sheilds 42", "His shields 9"]]],
  ];
  for (const [name, texts, expected] of cases) {
    assert.deepEqual(readAfterEachWait(texts).read, expected, name);
  }
});

test("lines not read again are left out of the log, in order", () => {
  const { view } = readAfterEachWait(["Your score is 0.\n" + FRAME, REFUSED + FRAME, FRAME]);
  assert.deepEqual(view.shown().flat().map((line) => line.trim()),
    ["Your score is 0.", ...FRAME.trim().split("\n").map((line) => line.trim()), REFUSED.trim()]);
});

test("the last line read is the prompt the game waits at, or what it said last", () => {
  const { text } = readAfterEachWait(["Your score is 500.\n" + FRAME, FRAME]);
  assert.equal(text.lastRead.trim(), "1               2               3            Q to QUIT");
  const cases = [
    ["a prompt and the player's typing", [[TEXT, "What is your first name? "], [WAITING_FOR_KEY], [TYPED, "A"],
      [WAITING_FOR_KEY]], "What is your first name? "],
    ["a name typed on a line of its own", [[TEXT, "What file do you want to save the game to?[No extension]\n"],
      [WAITING_FOR_KEY], [TYPED, "W"], [WAITING_FOR_KEY]], "What file do you want to save the game to?[No extension]"],
    ["an unfinished line", [[TEXT, "  GOOD LUCK!!!"], [WAITING_FOR_KEY]], "  GOOD LUCK!!!"],
  ];
  for (const [name, steps, last] of cases) {
    const gameText = new GameText(new Transcript());
    for (const [news, chunk = ""] of steps) gameText.take(chunk, news);
    assert.equal(gameText.lastRead, last, name);
  }
});

test("the game's prompts, and its waits that ask for nothing", () => {
  const prompts = ["Press any key to continue", "Do you wish to load a saved game? ", "What is your first name? ",
    "What is the name of your ship?[No {The} in front of the name] ",
    "Your verification code is TZ#l|  Press any key to continue...", "Enter your verification code.",
    "Enter your verification code!", "What is the file name of the saved game?[No extension]",
    "What file do you want to save the game to?[No extension]", "[Q]uit game", "[R]etreat!",
    "       1               2               3            Q to QUIT ", "Press any key to continue."];
  const waits = ["                                  GOOD LUCK!!!", "You destroy 55 deflector shields.",
    "Your dead bub", "You are now on level 2", "forgetting.", "He destroys 9 deflector shields.", ""];
  for (const line of prompts) assert.equal(isPrompt(line), true, line);
  for (const line of waits) assert.equal(isPrompt(line), false, line);
});

test("frames and columns are told from prose", () => {
  const laidOut = ["\u2502 Phaser POWER \u2502 Shield POWER  \u2502 Photon Torp. \u2502",
    "       1               2               3            Q to QUIT ", "Nova's Stats...    Level 0"];
  const prose = ["     Hi Anna, you have just beamed up from Rakash 4. After saving",
    "                                  GOOD LUCK!!!", "Your verification code is TZ#l|  Press any key to continue...",
    "You destroy 6 deflector shields."];
  for (const line of laidOut) assert.equal(isLaidOut(line), true, line);
  for (const line of prose) assert.equal(isLaidOut(line), false, line);
});

test("the last screen of a text: the lines that fill its last rows", () => {
  const numbered = (n) => Array.from({ length: n }, (_, i) => "line " + (i + 1)).join("\n");
  const cases = [
    ["a text shorter than a screen is whole", numbered(3), 25, numbered(3)],
    ["the last rows of a longer one", numbered(30) + "\nPress any key", 25,
      numbered(30).split("\n").slice(6).join("\n") + "\nPress any key"],
    ["a long line takes the rows it wraps to", "a\nb\n" + "x".repeat(81) + "\nc", 3, "x".repeat(81) + "\nc"],
    ["a line longer than the screen is left out", "y".repeat(200), 2, ""],
  ];
  for (const [name, text, rows, expected] of cases) assert.equal(lastScreenOf(text, rows), expected, name);
});
