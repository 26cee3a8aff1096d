// Runs of the game: each a fresh instance of the compiled module (createCrisis, from the
// Emscripten build), which calls the page through Module.page. A run that ends leaves its last
// screen with a line under it; the next key or click starts a new one. A game is kept in Your
// games as it is played; a link's game is replayed, and kept only when the player asks.

import { unicodeOf } from "./codepage.js";
import { LogNews } from "./contract.js";
import { keepNewGame, keepRecording } from "./games.js";
import { carriesRecording, readLink } from "./links.js";
import { endLog, holdLog, restartLog, takeLog, waitUnasked } from "./log.js";
import { newRecording, record, recorded, replaySource } from "./recordings.js";
import { show, stopBlink } from "./screen.js";
import { startAudio, tone } from "./sound.js";
import { SAVED, readSave, savedGames, writeSave } from "./saves.js";
import { embeddedGame } from "./offline.js";
import { offerLink } from "./sharing.js";
import { keyTaken, say, sayWaiting } from "./status.js";
import { deliver, keysWaiting, newKeys, nextKey, takeWaitingKey, waitUntil } from "./waiting.js";

const GAME_OVER = "The game is over. Press a key or click to play again.";
const LINK = "the link";
const DAILY = "Today's game: the same campaign for everyone who plays it on this day (in UTC).";

// The current run: {ended, replay: the name of the recording it replays or null, said: what its
// replay or recording told, bytes: the recording it replays, link: whether a link brought it,
// daily: whether it is the day's game, names: the game's two names as they are known, keeper:
// where the game is kept}.
let run = null;
let wasm = null;  // the compiled module, instantiated afresh for every run
let reasonLine, keepButton, keptLine, fastReplay;

// Takes the page's line for why a run ended, the button that keeps a link's game and the line
// that says it is kept, and whether the player asks for replays without delays; compiles the
// game and starts the first run: the replay of the link the page was opened with, or a game.
export function openRuns(parts) {
  reasonLine = parts.reason;
  keepButton = parts.keep;
  keptLine = parts.kept;
  fastReplay = parts.fast;
  keepButton.addEventListener("click", keepLinkedGame);
  const inside = embeddedGame();  // the game in one file carries its WebAssembly
  wasm = inside ? inside.then((bytes) => WebAssembly.compile(bytes)) : compileGame();
  if (carriesRecording(location.hash)) openLink();
  else startRun();
}

// Replays the game of the link in the page's address, or refuses it, saying why.
export async function openLink() {
  const linked = await readLink(location.href);
  startRun({ name: LINK, bytes: linked.bytes, problem: linked.problem, link: true }, fastReplay());
}

// What this run's recording holds: the one it replays, or the game's own so far.
export function thisRunsRecording() {
  return run && run.bytes ? run.bytes : recorded();
}

function keepLinkedGame() {
  if (!run || !run.link || run.keeper) return;
  const names = run.names;
  run.keeper = keepRecording("crisis-link-" + new Date().toISOString().replace(/[:.]/g, "-") + ".crec",
    run.bytes, names.first, names.ship);
  keepButton.hidden = true;
  keptLine.textContent = "The link's game is kept in Your games.";
}

function textOf(bytes) {
  return Array.from(bytes, (byte) => String.fromCodePoint(unicodeOf[byte])).join("");
}

// The names the game told, for its keeping.
function named(owner, first, ship) {
  owner.names = { first: textOf(first), ship: textOf(ship) };
  if (owner.keeper) owner.keeper.name(owner.names.first, owner.names.ship);
}

// The status the run ended with, or null while it goes on.
export function runEnded() {
  return run ? run.ended : null;
}

// A key for the game; after the end of a run, the start of the next.
export function press(key) {
  if (!run) return;
  if (run.ended !== null) {
    startRun();
    return;
  }
  startAudio();
  keyTaken();
  deliver(key);
}

function end(status, reason) {
  if (!run || run.ended !== null) return;
  run.ended = status;
  tone(0);
  stopBlink();
  endLog();
  reasonLine.textContent = reason ? "The game stopped: " + reason : run.said.problems.join(" ");
  const summary = run.said.summary ? run.said.summary + ". " : "";
  say((run.replay !== null ? "The replay of " + run.replay + " has ended. " : "") + summary + GAME_OVER);
  if (run.keeper && !run.link) run.keeper.finish();
  if (status !== 0) keepButton.hidden = true;  // a link that does not replay is not one to keep
  // The day's game is one to compare: its link is offered at its end.
  if (run.daily) offerLink(recorded(), false);
}

// The log has what the game wrote; where the game waits for a key with nothing it said asking
// for one, and no key is typed already, the page says that it waits.
function logged(bytes, news) {
  takeLog(bytes, news);
  if (news !== LogNews.WAITING_FOR_KEY) return;
  const unasked = waitUnasked();
  if (unasked !== null && !keysWaiting()) sayWaiting(unasked === "again");
}

// A save the game of a run asked for, confirmed once the storage lists it.
async function saved(name, bytes, owner) {
  const answer = await writeSave(name, bytes);
  if (answer === SAVED && run === owner && savedGames().some((game) => game.name === name)) {
    say("Saved as " + name + ".");
  }
  return answer;
}

// Ends the run for a reason of the page's (the module failed, a script error). A plain Error
// is its message alone; the others keep their kind ("TypeError: ...").
export function fail(reason) {
  const text = reason instanceof Error && reason.name === "Error" ? reason.message : String(reason);
  if (run && run.ended === null) end(1, text.replace(/\s+/g, " ").slice(0, 160));
}

// A new game (the day's game where `daily`), or, given a recording the player opened ({name,
// bytes}; from a link, {name, bytes, link: true}, or {name, problem, link: true} where it
// carries none), its replay, without delays where `replayFast`. A page opened as index.html?fast
// plays its games and replays without delays and tones, as crisis --fast does: for scripts and
// tests, which need no typed-out briefing.
const PLAYS_FAST = new URLSearchParams(location.search).has("fast");

export function startRun(replay = null, replayFast = false, daily = false) {
  const fast = replayFast || PLAYS_FAST;
  if (run && run.keeper && run.ended === null && !run.link) run.keeper.finish();
  run = {
    ended: null, replay: replay ? replay.name : null, said: { summary: "", problems: [] },
    bytes: replay ? replay.bytes : null, link: !!(replay && replay.link), daily: !replay && daily,
    names: { first: "", ship: "" }, keeper: null,
  };
  const owner = run;
  newKeys();
  restartLog();
  reasonLine.textContent = "";
  keptLine.textContent = "";
  keepButton.hidden = !(replay && replay.link && replay.bytes);
  if (replay) {
    say("Replaying " + replay.name + (fast ? " without delays" : " at its own pace") + "; a key stops it.");
    if (fast) holdLog();
  } else {
    say(daily ? DAILY : "");
    // A game of its own: the address no longer names the link's.
    if (carriesRecording(location.hash)) history.replaceState(null, "", location.href.split("#")[0]);
    const name = "crisis-" + new Date().toISOString().replace(/[:.]/g, "-") + ".crec";
    newRecording(name);
    run.keeper = keepNewGame(name);
  }
  if (replay && replay.problem) {  // a link that carries no recording, refused as a file would be
    run.said.problems.push("This is no recording to replay: " + replay.problem + ".");
    end(1);
    return;
  }
  const said = run.said;
  const page = {
    show: (cells, row, column) => { if (run === owner) show(cells, row, column); },
    log: (bytes, news) => { if (run === owner) logged(bytes, news); },
    nextKey: () => (run === owner ? nextKey() : new Promise(() => {})),
    waitUntil,
    tone: (hertz) => { if (run === owner) tone(hertz); },
    end: (status) => { if (run === owner) end(status); },
    writeSave: (name, bytes) => saved(name, bytes, owner),
    readSave,
    record: (bytes) => {
      if (run !== owner) return;
      record(bytes);
      if (owner.keeper && !owner.link) owner.keeper.add(bytes);
    },
    replay: replay ? replaySource(replay.bytes, fast) : null,
    fast: !replay && PLAYS_FAST,
    keyPressed: () => run === owner && takeWaitingKey(),
    tell: (summary, line) => {
      if (summary) said.summary = line;
      else said.problems.push(line.charAt(0).toUpperCase() + line.slice(1) + ".");
    },
    daily: owner.daily,
    names: (first, ship) => { if (run === owner) named(owner, first, ship); },
  };
  createCrisis({
    page,
    instantiateWasm(imports, receive) {
      wasm.then((module) => WebAssembly.instantiate(module, imports))
        .then((instance) => receive(instance), (error) => { if (run === owner) fail(error); });
      return {};
    },
    onAbort: (what) => { if (run === owner) fail(what); },
    print: (text) => console.log(text),
    printErr: (text) => console.warn(text),
  }).catch((error) => { if (run === owner) fail(error); });
}

const GAME_FILE = "crisis.wasm";

function isWebAssembly(bytes) {
  return bytes.length >= 4 && bytes[0] === 0 && bytes[1] === 0x61 && bytes[2] === 0x73 && bytes[3] === 0x6d;
}

// A server's refusal (a 404, a proxy's error page in the game's place) is named with what the
// server said, never compiled as WebAssembly to fail with a compiler's words.
async function compileGame() {
  const response = await fetch(GAME_FILE);
  if (!response.ok) {
    throw new Error((GAME_FILE + " could not be fetched: " + response.status + " " + response.statusText).trim());
  }
  const notWebAssembly = () => new Error(GAME_FILE + " is not WebAssembly (the server sent " +
    (response.headers.get("Content-Type") || "no type") + ")");
  if (WebAssembly.compileStreaming) {
    const copy = response.clone();  // read only when the compiler refuses the stream
    try {
      return await WebAssembly.compileStreaming(response);
    } catch (error) {
      if (!isWebAssembly(new Uint8Array(await copy.arrayBuffer()))) throw notWebAssembly();
      throw error;
    }
  }
  const bytes = new Uint8Array(await response.arrayBuffer());
  if (!isWebAssembly(bytes)) throw notWebAssembly();
  return WebAssembly.compile(bytes);
}
