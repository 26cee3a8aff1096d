// Your games: every game played on the page kept in the browser's storage (IndexedDB) with its
// recording, which goes into the storage as the game writes it, so that a game cut off by a
// closed tab is kept up to its last key; the newest hundred, and any the player pins besides.
// The list is made of the games' summaries alone (their date, names, level, score, turns and
// end); a recording's bytes are read when it is replayed, downloaded or shared.

import { openStorage } from "./storage.js";

export const KEPT_GAMES = 100;
const DATABASE = "crisis-games";
const VERSION = 1;
// The summaries, one a game, keyed by the game's id, as the page writes them while the game is
// played; each game's recording in the pieces it was stored in, keyed [id, piece number]; and
// the ids of the games the player pinned, kept apart so that a game's summary is written
// without reading what was stored before.
const GAMES = "games";
const RECORDINGS = "recordings";
const PINS = "pins";

// What a recording says of its game, read as its lines come: its seed, the day's game's date,
// whether a key was read, and the last turn's number, level and score, or the end's.
export class SummaryReader {
  constructor() {
    this.summary = { seed: null, daily: null, keys: false, turns: 0, level: 0, score: 0, ended: null };
    this.rest = "";
    this.decoder = new TextDecoder();
  }

  take(bytes) {
    const lines = (this.rest + this.decoder.decode(bytes, { stream: true })).split("\n");
    this.rest = lines.pop();
    for (const line of lines) this.line(line.replace(/\r$/, ""));
  }

  line(line) {
    const [word, ...fields] = line.split(" ");
    const number = (name) => {
      const at = fields.indexOf(name);
      return at >= 0 && /^-?\d+$/.test(fields[at + 1] || "") ? Number(fields[at + 1]) : null;
    };
    const summary = this.summary;
    if (word === "seed" && /^\d+$/.test(fields[0] || "")) summary.seed = fields[0];
    else if (word === "daily" && /^\d{4}-\d\d-\d\d$/.test(fields[0] || "")) summary.daily = fields[0];
    else if (word === "keys") summary.keys = true;
    else if (word === "turn" || word === "end") {
      const turns = word === "turn" ? Number(fields[0]) : number("turns");
      if (Number.isSafeInteger(turns)) summary.turns = turns;
      summary.level = number("level") ?? summary.level;
      summary.score = number("score") ?? summary.score;
      if (word === "end" && /^[a-z-]+$/.test(fields[0] || "")) summary.ended = fields[0];
    }
  }
}

// A game of the list as a line: when it began (UTC), its names, level, score, turns and how it
// ended; `playing` where it is the game this page plays now.
export function describe(game, playing = false) {
  const when = new Date(game.started).toISOString().slice(0, 16).replace("T", " ") + " UTC";
  const names = game.first && game.ship ? game.first + " of the " + game.ship : game.first || game.ship || "no names yet";
  const turns = game.turns + (game.turns === 1 ? " turn" : " turns");
  const how = game.ended ? game.ended.replace(/-/g, " ") : playing ? "playing" : "not finished";
  return when + ": " + names + ", level " + game.level + ", score " + game.score + ", " + turns + ", " + how +
    (game.daily ? ", the day's game of " + game.daily : "") + (game.pinned ? ", pinned" : "");
}

// The games of a list that go once a new one is kept: all but the newest `limit` and the
// pinned. Newest first by when they began.
export function droppedGames(games, limit = KEPT_GAMES) {
  const newestFirst = [...games].sort((a, b) => b.started - a.started);
  return newestFirst.slice(limit).filter((game) => !game.pinned).map((game) => game.id);
}

function joined(pieces) {
  const bytes = new Uint8Array(pieces.reduce((size, piece) => size + piece.length, 0));
  let at = 0;
  for (const piece of pieces) {
    bytes.set(piece, at);
    at += piece.length;
  }
  return bytes;
}

let database = null;  // the open storage; null where the browser refused it
let memory = null;    // where there is no storage, the games of this page alone: id -> {game, pieces}
let memoryPins = new Set();
let ready = null;
let games = [];       // the summaries listed, newest first, each with whether it is pinned
const keepers = new Set();  // the games of this page being written
let commits = 0;      // the first stores of this page's games that have completed
let elements = null;
let actions = null;
let others = null;
let noteLine = null;
let refreshing = Promise.resolve();
let lastId = 0;

// Takes the page's list of games and its buttons, and what a replay and a share of one are;
// other tabs' games come into the list as they are kept.
export function openGames(parts, what) {
  elements = parts;
  actions = what;
  noteLine = parts.note;
  ready = openDatabase();
  refresh();
  if (typeof BroadcastChannel === "function") {
    others = new BroadcastChannel("crisis-games");
    others.onmessage = () => { refresh(); };
  }
  elements.list.addEventListener("change", showChoice);
  elements.replay.addEventListener("click", () => withChosen(async (game) =>
    actions.replay({ name: "the game of " + describe(game).split(": ")[0], bytes: await recordingOf(game) })));
  elements.download.addEventListener("click", () => withChosen(download));
  elements.share.addEventListener("click", () => withChosen(async (game) => actions.share(await recordingOf(game))));
  elements.pin.addEventListener("click", () => withChosen(togglePin));
  elements.remove.addEventListener("click", () => withChosen(remove));
  // What a closing tab has not yet stored goes now: the game is kept up to its last key.
  const storeAll = () => { for (const keeper of keepers) keeper.store(); };
  window.addEventListener("pagehide", storeAll);
  document.addEventListener("visibilitychange", () => {
    if (document.visibilityState === "hidden") storeAll();
    else refresh();
  });
}

async function openDatabase() {
  const opened = await openStorage(DATABASE, VERSION, (db) => {
    if (!db.objectStoreNames.contains(GAMES)) db.createObjectStore(GAMES, { keyPath: "id" });
    if (!db.objectStoreNames.contains(RECORDINGS)) db.createObjectStore(RECORDINGS);
    if (!db.objectStoreNames.contains(PINS)) db.createObjectStore(PINS);
  });
  if (opened.database) {
    database = opened.database;
    return;
  }
  memory = new Map();
  say("The browser's storage refused to keep your games (" + opened.refused + "); they last only while this page is open.");
}

function say(words) {
  if (noteLine) noteLine.textContent = words;
}

// A transaction over the three stores, begun now: `act` makes its requests; it settles once
// the transaction is done, with the result of the request `act` gave back.
function transact(mode, act) {
  return new Promise((resolve, reject) => {
    const transaction = database.transaction([GAMES, RECORDINGS, PINS], mode);
    const request = act({ list: transaction.objectStore(GAMES), recordings: transaction.objectStore(RECORDINGS),
      pins: transaction.objectStore(PINS) });
    transaction.oncomplete = () => resolve(request ? request.result : undefined);
    transaction.onerror = () => reject(transaction.error);
    transaction.onabort = () => reject(transaction.error || new Error("the storage gave up"));
  });
}

function piecesOf(id) {
  return IDBKeyRange.bound([id, 0], [id, Infinity]);
}

// A game's recording, read from the storage.
export async function recordingOf(game) {
  await ready;
  if (memory) return joined(memory.has(game.id) ? memory.get(game.id).pieces : []);
  return joined(await transact("readonly", (stores) => stores.recordings.getAll(piecesOf(game.id))));
}

async function readList() {
  await ready;
  const seen = commits;
  try {
    let all, pins;
    if (memory) {
      all = [...memory.values()].map((entry) => entry.game);
      pins = memoryPins;
    } else {
      let pinned;
      all = await transact("readonly", (stores) => {
        pinned = stores.pins.getAllKeys();
        return stores.list.getAll();
      });
      pins = new Set(pinned.result);
    }
    games = all.filter((game) => game && typeof game.id === "string" && Number.isFinite(game.started))
      .map((game) => ({ ...game, pinned: pins.has(game.id) })).sort((a, b) => b.started - a.started);
    // A game of this page deleted in another tab, or dropped there at the bound, stays deleted.
    for (const keeper of keepers) {
      if (keeper.committed !== null && keeper.committed <= seen && !games.some((game) => game.id === keeper.id)) {
        keeper.forgotten = true;
      }
    }
  } catch (error) {
    say("The browser's storage could not be read (" + error + ").");
  }
  showList();
}

function refresh() {
  refreshing = refreshing.then(readList);
  return refreshing;
}

function tellOtherTabs() {
  if (others) others.postMessage("changed");
}

// Deletes games, their recordings and their pins.
async function deleteGames(ids) {
  for (const keeper of keepers) if (ids.includes(keeper.id)) keeper.forgotten = true;
  if (memory) {
    for (const id of ids) {
      memory.delete(id);
      memoryPins.delete(id);
    }
  } else {
    await transact("readwrite", (stores) => {
      for (const id of ids) {
        stores.list.delete(id);
        stores.recordings.delete(piecesOf(id));
        stores.pins.delete(id);
      }
    });
  }
  tellOtherTabs();
  await refresh();
}

// Drops the games beyond the bound, but for the ones this page is writing.
async function dropOldest() {
  await refresh();
  const dropped = droppedGames(games).filter((id) => ![...keepers].some((keeper) => keeper.id === id));
  if (dropped.length) await deleteGames(dropped);
}

// A game being kept: its recording goes into the storage as it comes (a task after it is
// written, and at once when the tab closes or is hidden), with its summary, in one transaction
// that asks nothing back, so that one begun as the tab closes needs no answer to finish. Nothing
// is stored before the game reads its first key: a page opened and left keeps nothing.
class Keeper {
  constructor(name, started, whole) {
    lastId += 1;
    this.id = new Date(started).toISOString() + "-" + Math.random().toString(36).slice(2, 8) + "-" + lastId;
    this.game = { id: this.id, name, started, first: "", ship: "", size: 0 };
    this.reader = new SummaryReader();
    this.waiting = [];      // what is written and not yet stored
    this.pieces = 0;        // stored
    this.changed = false;   // the summary has news to store
    this.stored = false;    // its first store is begun
    this.committed = null;  // the number of its first store among the page's, once done
    this.forgotten = false; // deleted: nothing more is stored
    this.timer = null;
    this.line = null;       // its line in the list, as last stored
    this.playing = !whole;
    this.whole = whole;     // kept whole at once (a link's game), not as it is played
    keepers.add(this);
  }

  add(bytes) {
    this.reader.take(bytes);
    this.game.size += bytes.length;
    this.waiting.push(bytes);
    this.soon();
  }

  name(first, ship) {
    if (first === this.game.first && ship === this.game.ship) return;
    this.game.first = first;
    this.game.ship = ship;
    this.changed = true;
    this.soon();
  }

  // The game is over (or the run left it): the last of it is stored and the list shows its end.
  finish() {
    this.playing = false;
    this.changed = true;
    this.store();
    if (!this.stored || this.forgotten) keepers.delete(this);  // nothing more of it to store
  }

  soon() {
    if (this.timer === null) this.timer = setTimeout(() => this.store(), 0);
  }

  summary() {
    const { seed, daily, turns, level, score, ended } = this.reader.summary;
    return { ...this.game, seed, daily, turns, level, score, ended };
  }

  store() {
    clearTimeout(this.timer);
    this.timer = null;
    if (this.forgotten || (!this.reader.summary.keys && !this.whole)) return;
    if (this.waiting.length === 0 && !this.changed) return;
    if (!database && !memory) {  // the storage is still opening
      ready.then(() => this.soon());
      return;
    }
    const piece = this.waiting.length ? joined(this.waiting) : null;
    const number = this.pieces;
    this.waiting = [];
    this.changed = false;
    const first = !this.stored;
    // The list is read again, here and in other tabs, only where the game's line in it changes
    // (a turn, a name, its end), not at every key.
    const line = describe(this.summary(), this.playing);
    const news = line !== this.line;
    this.line = line;
    if (memory) {
      const entry = memory.get(this.id) || { pieces: [] };
      entry.game = this.summary();
      if (piece) entry.pieces.push(piece);
      memory.set(this.id, entry);
    } else {
      let transaction;
      try {
        transaction = database.transaction([GAMES, RECORDINGS], "readwrite");
        transaction.objectStore(GAMES).put(this.summary());
        if (piece) transaction.objectStore(RECORDINGS).put(piece, [this.id, number]);
      } catch (error) {
        say("The browser's storage could not keep this game (" + error + ").");
        return;
      }
      transaction.oncomplete = () => this.done(first, news);
      transaction.onabort = () => say("The browser's storage could not keep this game (" + transaction.error + ").");
      if (transaction.commit) transaction.commit();  // asks nothing more: done now
    }
    if (piece) this.pieces += 1;
    this.stored = true;
    if (memory) this.done(first, news);
  }

  done(first, news) {
    if (first) {
      commits += 1;
      this.committed = commits;
    }
    if (!this.playing && !this.whole) keepers.delete(this);
    if (news) tellOtherTabs();
    if (first) dropOldest();
    else if (news) refresh();
  }
}

// A new game of this page, kept as it is played; `name` is the file it downloads as.
export function keepNewGame(name) {
  return new Keeper(name, Date.now(), false);
}

// A game's whole recording kept at once (a link's game the player keeps), with its names where
// they are known; names that come later are kept too.
export function keepRecording(name, bytes, first, ship) {
  const keeper = new Keeper(name, Date.now(), true);
  keeper.add(bytes);
  keeper.name(first, ship);
  keeper.store();
  return keeper;
}

function chosen() {
  return games.find((game) => game.id === elements.list.value) || null;
}

async function withChosen(act) {
  const game = chosen();
  if (!game) return;
  try {
    await act(game);
  } catch (error) {
    say("The browser's storage could not do that (" + error + ").");
  }
}

async function download(game) {
  const url = URL.createObjectURL(new Blob([await recordingOf(game)], { type: "text/plain" }));
  const link = document.createElement("a");
  link.href = url;
  link.download = game.name;
  document.body.appendChild(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(url), 60000);
}

async function togglePin(game) {
  if (memory) {
    if (game.pinned) memoryPins.delete(game.id);
    else memoryPins.add(game.id);
  } else {
    await transact("readwrite", (stores) => {
      if (game.pinned) stores.pins.delete(game.id);
      else stores.pins.put(true, game.id);
    });
  }
  tellOtherTabs();
  await refresh();
}

async function remove(game) {
  await deleteGames([game.id]);
  say("Deleted: " + describe(game) + ".");
}

// The list, newest first, with the game chosen before still chosen.
function showList() {
  const list = elements.list;
  const before = list.value;
  list.textContent = "";
  const playing = new Set([...keepers].filter((keeper) => keeper.playing).map((keeper) => keeper.id));
  for (const game of games) {
    const option = document.createElement("option");
    option.value = game.id;
    option.textContent = describe(game, playing.has(game.id));
    list.appendChild(option);
  }
  if (games.some((game) => game.id === before)) list.value = before;
  else if (games.length) list.value = games[0].id;
  elements.count.textContent = games.length === 0 ? "None yet." :
    games.length === 1 ? "One game." : games.length + " games.";
  showChoice();
}

// The buttons act on the game chosen; Pin says what it does to it.
function showChoice() {
  const game = chosen();
  for (const button of [elements.replay, elements.download, elements.share, elements.pin, elements.remove]) {
    button.disabled = !game;
  }
  elements.pin.textContent = game && game.pinned ? "Unpin" : "Pin";
}

// The games listed, newest first: for scripts and tests.
export function keptGames() {
  return games.map((game) => ({ ...game }));
}

// Reads the list again now (a test's reload, a game just kept).
export function gamesRead() {
  return refresh().then(keptGames);
}
