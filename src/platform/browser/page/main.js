// The page around the game: the canvas screen, the log of its text, the keyboard and the key
// row, the tone, the saved games, the end of a run and the next one. Bundled by the build into
// the script that also holds the compiled game's loader; this starts the page once that loader
// is defined.

import { byteOf } from "./codepage.js";
import { gamesRead, openGames } from "./games.js";
import { EXTENDED, bytesOfText, keyOf } from "./keys.js";
import { carriesRecording } from "./links.js";
import { openRecordings, recordingText, sortFiles } from "./recordings.js";
import { fail, openLink, openRuns, press, runEnded, startRun, thisRunsRecording } from "./runs.js";
import { openFiles, openSaves, savedGames } from "./saves.js";
import { openLog, showTextView } from "./log.js";
import { openOffline } from "./offline.js";
import { fitForTextView, openScreen, screenText } from "./screen.js";
import { offerLink, openSharing } from "./sharing.js";
import { startAudio } from "./sound.js";
import { openStatus } from "./status.js";
import { readKeys } from "./waiting.js";

const MODIFIERS = ["Shift", "Control", "Alt", "Meta"];
// The page's own script (this bundle with the game's loader) and the game it compiles: only
// their errors end a run, never those of a script that is not the page's (an extension's).
// The game in one file runs inline, where the page's own address names its script.
const OWN_SCRIPT = document.currentScript && document.currentScript.src
  ? document.currentScript.src : location.href.split("#")[0];
const OWN_FILES = [OWN_SCRIPT, new URL("crisis.wasm", location.href).href, "wasm://"];

function fromOwnFiles(place) {
  return typeof place === "string" && OWN_FILES.some((file) => place.includes(file));
}
// Keys that scroll the text view while it has the focus; every other key plays there.
const SCROLLING_KEYS = ["ArrowUp", "ArrowDown", "PageUp", "PageDown", "Home", "End"];
let input, log;

// For scripts and tests: the screen, how the run ended, the saved games, the keys read, this
// game's recording, and the games kept (a promise of their summaries, read afresh).
window.crisis = {
  screen: screenText,
  get ended() { return runEnded(); },
  files() { return savedGames().map((entry) => entry.name); },
  keys: readKeys,
  recording: recordingText,
  games: gamesRead,
};

function typeText(text) {
  for (const byte of bytesOfText(text, byteOf)) press(byte);
}

// The game takes keys while the game area has the focus: its keyboard field, the text view, or
// nothing in particular (the page itself). The page's controls keep theirs.
function gameHasFocus() {
  const focused = document.activeElement;
  return !focused || focused === document.body || focused === input || focused === log;
}

function onKeyDown(event) {
  if (event.isComposing || event.keyCode === 229 || event.metaKey || !gameHasFocus()) return;
  const modified = event.ctrlKey || event.altKey || event.shiftKey;
  if (document.activeElement === log && SCROLLING_KEYS.includes(event.key) && !modified) return;
  if (event.key === "Tab") return;  // focus moves on, as on any page
  if (runEnded() !== null && !MODIFIERS.includes(event.key)) {
    event.preventDefault();
    startRun();
    return;
  }
  const key = keyOf(event);
  if (key === undefined) {
    if ([...event.key].length !== 1) return;  // a modifier, a dead key or an unnamed key
    event.preventDefault();
    typeText(event.key);
  } else if (key !== null) {
    event.preventDefault();
    press(key);
  }
}

// Text from a phone's keyboard or an input method arrives in the hidden text field.
function onBeforeInput(event) {
  if (event.inputType === "insertText" && event.data) typeText(event.data);
  else if (event.inputType === "insertLineBreak" || event.inputType === "insertParagraph") press(13);
  else if (event.inputType === "deleteContentBackward") press(8);
  else return;
  event.preventDefault();
}

// An input method's text counts as typed as it changes (a phone's keyboard composes whole
// words, and a menu wants its one letter now): where it changes (grows, shrinks, a suggestion
// or a correction taken in its place), what follows the part it kept is erased with Backspaces
// and the rest typed.
let composed = "";

function followComposition(text) {
  const before = [...composed];
  const after = [...text];
  let kept = 0;
  while (kept < before.length && kept < after.length && before[kept] === after[kept]) ++kept;
  for (let n = before.length - kept; n > 0; --n) press(8);
  typeText(after.slice(kept).join(""));
  composed = text;
}

function onCompositionEnd(event) {
  followComposition(event.data || "");
  composed = "";
  setTimeout(() => { input.value = ""; }, 0);
}

function onPaste(event) {
  event.preventDefault();
  typeText(event.clipboardData ? event.clipboardData.getData("text") : "");
}

// A key-row button acts on a click however it comes (a pointer, Enter or Space, a switch, an
// assistive technology's default action), and the game area keeps, or gets back, the focus.
function pressButton(event) {
  const key = event.currentTarget.dataset.key;
  // The button pressed is where Tab comes back to along the row.
  document.querySelectorAll("#buttons button").forEach((button) => {
    button.tabIndex = button === event.currentTarget ? 0 : -1;
  });
  startAudio();
  press(key.startsWith("x") ? EXTENDED + Number(key.slice(1)) : Number(key));
  input.focus();
}

// The text view on or off; the keys go back to the game, so typing goes on.
function toggleTextView(event) {
  const on = event.currentTarget.getAttribute("aria-pressed") !== "true";
  event.currentTarget.setAttribute("aria-pressed", String(on));
  log.classList.toggle("shown", on);
  fitForTextView(on);
  showTextView(on);
  input.focus();
}

// The key row is one stop for Tab, as a toolbar: the arrow keys, Home and End move along it.
const ALONG_THE_ROW = { ArrowRight: 1, ArrowDown: 1, ArrowLeft: -1, ArrowUp: -1 };

function moveAlongKeyRow(event) {
  const buttons = [...event.currentTarget.querySelectorAll("button")];
  const at = buttons.indexOf(document.activeElement);
  if (at < 0 || event.altKey || event.ctrlKey || event.metaKey) return;
  let next;
  if (event.key === "Home") next = 0;
  else if (event.key === "End") next = buttons.length - 1;
  else if (ALONG_THE_ROW[event.key]) next = (at + ALONG_THE_ROW[event.key] + buttons.length) % buttons.length;
  else return;
  event.preventDefault();
  buttons[at].tabIndex = -1;
  buttons[next].tabIndex = 0;
  buttons[next].focus();
}

// Saved games go into storage; a recording is replayed (the last, if several are opened).
async function openAndFocus(files) {
  const { recordings, others } = await sortFiles(files);
  if (others.length) await openFiles(others);
  if (recordings.length) startRun(recordings[recordings.length - 1], document.getElementById("fast").checked);
  input.focus();
}

function start() {
  openScreen(document.getElementById("screen"), document.getElementById("cursor"),
    document.getElementById("console"), document.getElementById("panel"), document.getElementById("tip"));
  openSaves(document.getElementById("saves"), document.getElementById("storage"));
  openRecordings(document.getElementById("recording"));
  openSharing({ link: document.getElementById("link"), row: document.getElementById("shared"),
    line: document.getElementById("sharing") });
  const replayFast = () => document.getElementById("fast").checked;
  const byId = (id) => document.getElementById(id);
  openGames({ list: byId("games"), count: byId("games-count"), replay: byId("game-replay"),
    download: byId("game-download"), share: byId("game-share"), pin: byId("game-pin"),
    remove: byId("game-delete"), note: byId("games-note") }, {
    replay: (recording) => { startRun(recording, replayFast()); input.focus(); },
    share: (bytes) => offerLink(bytes, true),
  });
  input = document.getElementById("typing");
  log = document.getElementById("log");
  openLog(log);

  document.addEventListener("keydown", onKeyDown);
  input.addEventListener("beforeinput", onBeforeInput);
  input.addEventListener("compositionupdate", (event) => followComposition(event.data || ""));
  input.addEventListener("compositionend", onCompositionEnd);
  input.addEventListener("paste", onPaste);
  document.getElementById("console").addEventListener("pointerdown", (event) => {
    startAudio();
    if (runEnded() !== null) {
      event.preventDefault();
      startRun();
    }
    input.focus();
  });
  document.querySelectorAll("#buttons button").forEach((button, at) => {
    button.tabIndex = at === 0 ? 0 : -1;
    button.addEventListener("click", pressButton);
  });
  document.getElementById("buttons").addEventListener("keydown", moveAlongKeyRow);
  // A pointer's press on a button or a link of the page leaves the focus in the game area (and a
  // phone's keyboard up), so typing goes on; the click that follows still acts.
  document.getElementById("panel").addEventListener("pointerdown", (event) => {
    if (event.target.closest("button, a")) event.preventDefault();
  });
  document.getElementById("text-view").addEventListener("click", toggleTextView);
  document.getElementById("daily").addEventListener("click", () => {
    startRun(null, false, true);
    input.focus();
  });
  document.getElementById("share").addEventListener("click", () => offerLink(thisRunsRecording(), true));
  // A link opened in the page already open (only the fragment changed) is replayed too.
  window.addEventListener("hashchange", () => { if (carriesRecording(location.hash)) openLink(); });
  // A tap on the text view gives the keys to the game, as one on the screen does; a drag
  // scrolls it.
  log.addEventListener("click", () => { if (!window.getSelection().toString()) input.focus(); });
  document.getElementById("open").addEventListener("change", (event) => {
    openAndFocus([...event.target.files]);
    event.target.value = "";
  });
  document.addEventListener("dragover", (event) => event.preventDefault());
  document.addEventListener("drop", (event) => {
    event.preventDefault();
    if (event.dataTransfer && event.dataTransfer.files.length) openAndFocus([...event.dataTransfer.files]);
  });
  window.addEventListener("error", (event) => {
    if (fromOwnFiles(event.filename)) fail(event.message || event.error);
  });
  window.addEventListener("unhandledrejection", (event) => {
    if (event.reason && fromOwnFiles(event.reason.stack)) fail(event.reason.message || event.reason);
  });

  input.focus();
  openStatus(document.getElementById("message"), document.getElementById("code"));
  openRuns({ reason: byId("reason"), keep: byId("keep-link"), kept: byId("kept"), fast: replayFast });
  openOffline(document.getElementById("news"), document.getElementById("keep"));
}

start();
