// The saved games: records of the browser's storage (IndexedDB), one a file, which the game
// writes and reads through the page one at a time. A save writes its own record and waits until
// the storage holds it; it never touches another (another tab's saves stay), and what another
// tab saved shows in this tab's list. The records are the ones the page has always kept: the
// database "/saves", its store "FILE_DATA", each keyed by its file's path, {timestamp, mode,
// contents}. Files opened from the computer go in as NAME.OXL, never over a stored save.

import { SaveAnswer } from "./contract.js";
import { keepSavedGames } from "./offline.js";

const DATABASE = "/saves";
const VERSION = 21;
const STORE = "FILE_DATA";
const FOLDER = "/saves/";
const REGULAR_FILE = 0o100000;
const FILE_TYPE = 0o170000;
// The reader refuses a file whose ten lines do not end within 64 MiB and never reads past
// that, so an opened file keeps no more: a huge file costs no more than that.
const LARGEST_READ = 64 * 1024 * 1024 + 1;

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

// What a record of the store is: {game: {name, bytes, time}} for a saved game as the page keeps
// it, {broken: name} for a file of the folder that is not, or null for anything else (the folder
// itself, a temporary file).
export function readRecord(key, value) {
  if (typeof key !== "string" || !key.startsWith(FOLDER)) return null;
  const name = key.slice(FOLDER.length);
  if (!keepsName(name) || !name.endsWith(".OXL")) return null;
  const good = value !== null && typeof value === "object" && ArrayBuffer.isView(value.contents) &&
    Number.isInteger(value.mode) && (value.mode & FILE_TYPE) === REGULAR_FILE && isDate(value.timestamp);
  if (!good) return { broken: name };
  const contents = value.contents;
  return {
    game: {
      name,
      bytes: new Uint8Array(contents.buffer, contents.byteOffset, contents.byteLength),
      time: +value.timestamp,
    },
  };
}

let database = null;  // the open storage; null where the browser refused it
let memory = null;    // the saves of this page alone, where there is no storage: name -> bytes
let ready = null;     // settles once the storage is open, or refused
let games = [];       // the list shown: {name, bytes, time}, by name
let downloadUrls = [];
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

function openDatabase() {
  return new Promise((resolve) => {
    const refused = (error) => {
      memory = new Map();
      notes.refused = "The browser's storage refused the saved games (" + error +
        "); they last only while this page is open.";
      resolve();
    };
    let request;
    try {
      request = indexedDB.open(DATABASE, VERSION);
    } catch (error) {
      refused(error);
      return;
    }
    request.onupgradeneeded = () => {
      const db = request.result;
      if (!db.objectStoreNames.contains(STORE)) {
        db.createObjectStore(STORE).createIndex("timestamp", "timestamp", { unique: false });
      }
    };
    request.onsuccess = () => {
      database = request.result;
      // A newer page in another tab wants the storage: this one lets go rather than hold it up.
      database.onversionchange = () => database.close();
      resolve();
    };
    request.onerror = () => refused(request.error);
  });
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

// Every record, read in one go: [key, value].
function allRecords() {
  if (memory) return Promise.resolve([...memory].map(([name, bytes]) => [FOLDER + name, bytes]));
  const records = [];
  return transact("readonly", (store) => {
    const cursor = store.openCursor();
    cursor.onsuccess = () => {
      if (!cursor.result) return;
      records.push([cursor.result.key, cursor.result.value]);
      cursor.result.continue();
    };
    return cursor;
  }).then(() => records);
}

async function readList() {
  await ready;
  try {
    const records = await allRecords();
    notes.unreadable = "";
    const read = memory
      ? records.map(([key, bytes]) => ({ game: { name: key.slice(FOLDER.length), bytes, time: 0 } }))
      : records.map(([key, value]) => readRecord(key, value)).filter((record) => record);
    games = read.filter((record) => record.game).map((record) => record.game)
      .sort((a, b) => (a.name < b.name ? -1 : a.name > b.name ? 1 : 0));
    const broken = read.filter((record) => record.broken).map((record) => record.broken).sort();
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

// Saves a file for the game: SAVED once the storage holds it, else why not.
export async function writeSave(name, bytes) {
  await ready;
  if (!keepsName(name)) return NO_SUCH_FILE;
  if (memory) {
    memory.set(name, bytes);
  } else {
    try {
      await transact("readwrite", (store) =>
        store.put({ timestamp: new Date(), mode: REGULAR_FILE | 0o666, contents: bytes }, FOLDER + name));
    } catch (error) {
      return error && error.name === "QuotaExceededError" ? NO_SPACE : STORAGE_FAILED;
    }
    tellOtherTabs();
    keepSavedGames();  // the browser is asked once to keep them, at the first game stored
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
// name; one that is no saved game's name, or whose name is stored already, stays out, and the
// line under the list says so.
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
    const bytes = new Uint8Array(await file.slice(0, LARGEST_READ).arrayBuffer());
    const kept = name + " is saved here already, and is kept.";
    if (memory) {
      if (memory.has(name)) notes.opened.push(file.name + " was not opened: " + kept);
      else memory.set(name, bytes);
      continue;
    }
    try {
      await transact("readwrite", (store) =>
        store.add({ timestamp: new Date(), mode: REGULAR_FILE | 0o666, contents: bytes }, FOLDER + name));
      tellOtherTabs();
      keepSavedGames();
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

function showSavedGames() {
  downloadUrls.forEach((url) => URL.revokeObjectURL(url));
  downloadUrls = [];
  savesList.textContent = "";
  for (const game of games) {
    const url = URL.createObjectURL(new Blob([game.bytes], { type: "application/octet-stream" }));
    downloadUrls.push(url);
    const item = document.createElement("li");
    const link = document.createElement("a");
    link.href = url;
    link.download = game.name;
    link.textContent = game.name;
    item.appendChild(link);
    savesList.appendChild(item);
  }
  if (games.length === 0) {
    const item = document.createElement("li");
    item.textContent = "none yet";
    savesList.appendChild(item);
  }
}
