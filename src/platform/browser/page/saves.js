// The saved games: records of the browser's storage (IndexedDB), one a file, which the game
// writes and reads through the page one at a time. A save writes its own record and waits until
// the storage holds it; it never touches another (another tab's saves stay), and what another
// tab saved shows in this tab's list. The records are the ones the page has always kept: the
// database "/saves", its store "FILE_DATA", each keyed by its file's path, {timestamp, mode,
// contents}. Files opened from the computer go in as NAME.OXL, never over a stored save. The
// list holds names and sizes, never bytes: a file's bytes are read when the game loads it or the
// player downloads it, and a record is read for the list only when it is new or has changed.

import { SaveAnswer } from "./contract.js";
import { keepSavedGames } from "./offline.js";
import { openStorage } from "./storage.js";

const DATABASE = "/saves";
const VERSION = 21;
const STORE = "FILE_DATA";
const FOLDER = "/saves/";
const REGULAR_FILE = 0o100000;
const FILE_TYPE = 0o170000;
// The reader refuses a file whose ten lines do not end within 64 MiB and never reads past
// that: an opened file larger than that is refused at once and never stored, and no more than
// that of a stored one (an older page's) is handed to the game.
const READER_LIMIT = 64 * 1024 * 1024;
const LARGEST_READ = READER_LIMIT + 1;

// The page's answers to the game, which turns them into the system's words.
export const { SAVED, NO_SUCH_FILE, NO_SPACE, STORAGE_FAILED } = SaveAnswer;

// Whether the page can keep a file of this name: its folder holds files, no folders.
export function keepsName(name) {
  return typeof name === "string" && name !== "" && !name.includes("/") && !name.includes("\0");
}

// The name an opened file is kept by, or null when it is no saved game's name (NAME.OXL, the
// ending in any case).
export function nameOfOpenedFile(fileName) {
  const match = /^(.*)\.oxl$/i.exec(fileName);
  return match && keepsName(match[1] + ".OXL") ? match[1] + ".OXL" : null;
}

function isDate(time) {
  return (time instanceof Date && Number.isFinite(time.getTime())) || Number.isFinite(time);
}

// The saved game's name a key of the store stands for, or null for any other key (the folder
// itself, a temporary file).
function nameOfKey(key) {
  if (typeof key !== "string" || !key.startsWith(FOLDER)) return null;
  const name = key.slice(FOLDER.length);
  return keepsName(name) && name.endsWith(".OXL") ? name : null;
}

// What a record of the store is: {game: {name, bytes, size, time}} for a saved game as the page
// keeps it, {broken: name} for a file of the folder that is not, or null for anything else.
export function readRecord(key, value) {
  const name = nameOfKey(key);
  if (name === null) return null;
  const good = value !== null && typeof value === "object" && ArrayBuffer.isView(value.contents) &&
    Number.isInteger(value.mode) && (value.mode & FILE_TYPE) === REGULAR_FILE && isDate(value.timestamp);
  if (!good) return { broken: name };
  const contents = value.contents;
  return {
    game: {
      name,
      bytes: new Uint8Array(contents.buffer, contents.byteOffset, contents.byteLength),
      size: contents.byteLength,
      time: +value.timestamp,
    },
  };
}

// A record's timestamp as the store's index holds it, as text: what tells whether a record
// has changed since the list last read it.
export function stampOf(timestamp) {
  return timestamp instanceof Date ? "date " + timestamp.getTime() : typeof timestamp + " " + String(timestamp);
}

let database = null;  // the open storage; null where the browser refused it
let memory = null;    // the saves of this page alone, where there is no storage: name -> bytes
let ready = null;     // settles once the storage is open, or refused
let games = [];       // the list shown: {name, size, time}, by name
// What the list knows of each record: name -> {stamp, game: {name, size, time}, or null when
// the record is no saved game}; a record whose stamp is unchanged is not read again, at this
// visit or the next (the page keeps what it knows beside the records, under KNOWN).
let known = new Map();
const KNOWN = "crisis: saved games known";
let downloadUrl = null;
let refreshing = Promise.resolve();
let notes = { refused: "", unreadable: "", broken: "", opened: [] };
// The note line is an alert: it is written again only when what it says changes, so a list read
// afresh does not say it again.
let notesShown = "";
let savesList, noteLine, others;

// Takes the page's list of saved games and its line for what the storage says, and opens the
// storage; other tabs' saves come into the list as they are made.
export function openSaves(listElement, noteElement) {
  savesList = listElement;
  noteLine = noteElement;
  known = remembered();
  ready = openDatabase();
  refresh();
  if (typeof BroadcastChannel === "function") {
    others = new BroadcastChannel("crisis-saves");
    others.onmessage = () => { refresh(); };
  }
  document.addEventListener("visibilitychange", () => {
    if (document.visibilityState === "visible") refresh();
  });
}

async function openDatabase() {
  const opened = await openStorage(DATABASE, VERSION, (db) => {
    if (!db.objectStoreNames.contains(STORE)) {
      db.createObjectStore(STORE).createIndex("timestamp", "timestamp", { unique: false });
    }
  });
  if (opened.database) {
    database = opened.database;
    return;
  }
  memory = new Map();
  notes.refused = "The browser's storage refused the saved games (" + opened.refused +
    "); they last only while this page is open.";
}

// Settles with the request's result once its transaction is done.
function transact(mode, act) {
  return new Promise((resolve, reject) => {
    const transaction = database.transaction(STORE, mode, { durability: "strict" });
    const request = act(transaction.objectStore(STORE));
    transaction.oncomplete = () => resolve(request.result);
    transaction.onerror = () => reject(request.error || transaction.error);
    transaction.onabort = () => reject(transaction.error || new Error("the storage gave up"));
  });
}

// The keys of the store and, for each record its index has, its timestamp's stamp; no record's
// contents are read.
function storedKeys() {
  return new Promise((resolve, reject) => {
    const transaction = database.transaction(STORE, "readonly");
    const store = transaction.objectStore(STORE);
    const all = store.getAllKeys();
    const stamps = new Map();
    if (store.indexNames.contains("timestamp")) {
      const cursor = store.index("timestamp").openKeyCursor();
      cursor.onsuccess = () => {
        if (!cursor.result) return;
        stamps.set(cursor.result.primaryKey, stampOf(cursor.result.key));
        cursor.result.continue();
      };
    }
    transaction.oncomplete = () => resolve({ keys: all.result, stamps });
    transaction.onerror = () => reject(transaction.error);
    transaction.onabort = () => reject(transaction.error || new Error("the storage gave up"));
  });
}

// What the list knows of one record, read afresh; its contents are let go at once.
async function learn(key, stamp) {
  const value = await transact("readonly", (store) => store.get(key));
  const record = value === undefined ? null : readRecord(key, value);
  if (!record) return null;
  const game = record.game ? { name: record.game.name, size: record.game.size, time: record.game.time } : null;
  return { stamp, game };
}

// The list's knowledge brought up to date: records new or changed since the last reading are
// read, one at a time, the others taken as they were.
async function learnRecords() {
  const { keys, stamps } = await storedKeys();
  const now = new Map();
  for (const key of keys) {
    const name = nameOfKey(key);
    if (name === null) continue;
    const stamp = stamps.get(key);
    const before = known.get(name);
    // A record with no timestamp the index takes is read every time: none of the page's own.
    const knowledge = before && stamp !== undefined && before.stamp === stamp ? before : await learn(key, stamp);
    if (knowledge) now.set(name, knowledge);
  }
  known = now;
  remember();
}

// What an earlier visit knew, as remember() kept it: {name: [stamp, size or null, time]}.
function remembered() {
  try {
    const kept = JSON.parse(localStorage.getItem(KNOWN) || "{}");
    const entries = Object.entries(kept && typeof kept === "object" ? kept : {}).filter(([name, entry]) =>
      keepsName(name) && Array.isArray(entry) && typeof entry[0] === "string" &&
      (entry[1] === null || Number.isSafeInteger(entry[1])) && Number.isFinite(entry[2]));
    return new Map(entries.map(([name, [stamp, size, time]]) =>
      [name, { stamp, game: size === null ? null : { name, size, time } }]));
  } catch (error) {
    return new Map();  // no storage for it, or not what this page keeps: every record is read
  }
}

function remember() {
  const kept = {};
  for (const [name, entry] of known) {
    if (entry.stamp !== undefined) kept[name] = [entry.stamp, entry.game ? entry.game.size : null, entry.game ? entry.game.time : 0];
  }
  try {
    localStorage.setItem(KNOWN, JSON.stringify(kept));
  } catch (error) { /* no room or no storage: the next visit reads the records again */ }
}

async function readList() {
  await ready;
  try {
    if (memory) {
      known = new Map([...memory].map(([name, bytes]) =>
        [name, { stamp: undefined, game: { name, size: bytes.length, time: 0 } }]));
    } else {
      await learnRecords();
    }
    notes.unreadable = "";
    games = [...known.values()].filter((entry) => entry.game).map((entry) => entry.game)
      .sort((a, b) => (a.name < b.name ? -1 : a.name > b.name ? 1 : 0));
    const broken = [...known].filter(([, entry]) => !entry.game).map(([name]) => name).sort();
    notes.broken = broken.length === 0 ? "" : "Skipped in the browser's storage, as no saved game: " +
      broken.join(", ") + ".";
  } catch (error) {
    notes.unreadable = "The browser's storage could not be read (" + error + ").";
  }
  showSavedGames();
  showNotes();
}

// Reads the list afresh (this tab's saves, other tabs', opened files), one reading after
// another so an older one never shows over a newer.
function refresh() {
  refreshing = refreshing.then(readList);
  return refreshing;
}

function tellOtherTabs() {
  if (others) others.postMessage("changed");
}

// The saved games in the list, by name.
export function savedGames() {
  return games;
}

// Puts a file into the storage, over a stored one ("put") or only where none is ("add"), and
// tells the list what it holds now, so the list need not read it back.
async function storeFile(name, bytes, how) {
  const timestamp = new Date();
  await transact("readwrite", (store) =>
    store[how]({ timestamp, mode: REGULAR_FILE | 0o666, contents: bytes }, FOLDER + name));
  known.set(name, { stamp: stampOf(timestamp), game: { name, size: bytes.length, time: +timestamp } });
  tellOtherTabs();
  keepSavedGames();  // the browser is asked once to keep them, at the first game stored
}

// Saves a file for the game: SAVED once the storage holds it, else why not.
export async function writeSave(name, bytes) {
  await ready;
  if (!keepsName(name)) return NO_SUCH_FILE;
  if (memory) {
    memory.set(name, bytes);
  } else {
    try {
      await storeFile(name, bytes, "put");
    } catch (error) {
      return error && error.name === "QuotaExceededError" ? NO_SPACE : STORAGE_FAILED;
    }
  }
  await refresh();
  return SAVED;
}

// A file for the game to read, as the storage holds it now (another tab may have saved it):
// {code: SAVED, bytes}, or {code} saying why not.
export async function readSave(name) {
  await ready;
  if (!keepsName(name)) return { code: NO_SUCH_FILE };
  let record = null;
  if (memory) {
    record = memory.has(name) ? { game: { bytes: memory.get(name) } } : null;
  } else {
    try {
      const value = await transact("readonly", (store) => store.get(FOLDER + name));
      record = value === undefined ? null : readRecord(FOLDER + name, value);
    } catch (error) {
      return { code: STORAGE_FAILED };
    }
  }
  if (!record || !record.game) return { code: NO_SUCH_FILE };
  return { code: SAVED, bytes: record.game.bytes.subarray(0, LARGEST_READ) };
}

// Files from the computer go into storage as NAME.OXL, to be read by the game's reader by that
// name; one that is no saved game's name, that is larger than the reader takes, or whose name
// is stored already, stays out, and the line under the list says so.
export async function openFiles(files) {
  await ready;
  notes.opened = [];
  notesShown = null;  // what came of these files is said, even when it is what was said before
  for (const file of files) {
    const name = nameOfOpenedFile(file.name);
    if (!name) {
      notes.opened.push(file.name + " was not opened: a saved game's name ends in .OXL.");
      continue;
    }
    if (file.size > READER_LIMIT) {
      notes.opened.push(file.name + " was not opened: it is larger than 64 MiB, which no saved game is.");
      continue;
    }
    const kept = name + " is saved here already, and is kept.";
    if (memory && memory.has(name)) {
      notes.opened.push(file.name + " was not opened: " + kept);
      continue;
    }
    const bytes = new Uint8Array(await file.arrayBuffer());
    if (memory) {
      memory.set(name, bytes);
      continue;
    }
    try {
      await storeFile(name, bytes, "add");
    } catch (error) {
      notes.opened.push(file.name + " was not opened: " +
        (error && error.name === "ConstraintError" ? kept : "the browser's storage refused it (" + error + ")."));
    }
  }
  await refresh();
}

function showNotes() {
  const lines = [notes.refused, notes.unreadable, notes.broken, ...notes.opened].filter((line) => line);
  if (lines.join("\n") === notesShown) return;
  notesShown = lines.join("\n");
  noteLine.textContent = "";
  for (const line of lines) {
    if (noteLine.firstChild) noteLine.appendChild(document.createElement("br"));
    noteLine.appendChild(document.createTextNode(line));
  }
}

// A saved game's download link: its bytes are read from the storage when it is followed, and
// the link then followed again to the file they make.
function offerDownload(event) {
  const link = event.currentTarget;
  if (link.dataset.ready === "yes") {
    delete link.dataset.ready;
    return;
  }
  event.preventDefault();
  readSave(link.download).then((answer) => {
    if (answer.code !== SAVED) return;
    if (downloadUrl) URL.revokeObjectURL(downloadUrl);
    downloadUrl = URL.createObjectURL(new Blob([answer.bytes], { type: "application/octet-stream" }));
    link.href = downloadUrl;
    link.dataset.ready = "yes";
    link.click();
  });
}

function showSavedGames() {
  savesList.textContent = "";
  for (const game of games) {
    const item = document.createElement("li");
    const link = document.createElement("a");
    link.href = encodeURIComponent(game.name);  // followed only once the bytes are read
    link.download = game.name;
    link.textContent = game.name;
    link.addEventListener("click", offerDownload);
    item.appendChild(link);
    savesList.appendChild(item);
  }
  if (games.length === 0) {
    const item = document.createElement("li");
    item.textContent = "none yet";
    savesList.appendChild(item);
  }
}
