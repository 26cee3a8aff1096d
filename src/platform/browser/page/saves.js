// The saved games: the game's folder lives in the browser's storage (IndexedDB). What the game
// wrote goes there before it waits again, the page lists the games for download, and files
// opened from the computer go in to be loaded by their name.

import { keepSavedGames } from "./offline.js";

const SAVES = "/saves";
// The reader refuses a file whose ten lines do not end within 64 MiB and never reads past
// that, so an opened file keeps no more: a huge file costs no more than that.
const LARGEST_READ = 64 * 1024 * 1024 + 1;

let fs = null;          // the file system of the latest run
let syncStorage = null; // its flush to (or load from) the browser's storage
let syncing = Promise.resolve("");
let storedListing = "";
let downloadUrls = [];
let savesList, storageNote;

// Takes the page's list of saved games and its line for storage errors.
export function openSaves(listElement, noteElement) {
  savesList = listElement;
  storageNote = noteElement;
}

// The saved games in the folder, by name.
export function savedGames() {
  if (!fs) return [];
  let names;
  try {
    names = fs.readdir(SAVES);
  } catch (error) {
    return [];
  }
  const games = [];
  for (const name of names.sort()) {
    if (!name.endsWith(".OXL")) continue;
    try {
      const status = fs.stat(SAVES + "/" + name);
      if (fs.isFile(status.mode)) games.push({ name, size: status.size, time: +status.mtime });
    } catch (error) { /* gone meanwhile */ }
  }
  return games;
}

function listing() {
  if (!fs) return "";
  try {
    return fs.readdir(SAVES).map((name) => {
      const status = fs.stat(SAVES + "/" + name);
      return name + ":" + status.size + ":" + (+status.mtime);
    }).join("/");
  } catch (error) {
    return "";
  }
}

// Brings what the game wrote to the browser's storage before the game goes on waiting, so a
// closed tab loses no save. Cheap when nothing changed: a look at the folder.
export function flushSaves() {
  const now = listing();
  if (now === storedListing || !syncStorage) return syncing;
  storedListing = now;
  const sync = syncStorage;
  syncing = syncing.then(() => sync(false)).then((error) => {
    showStorageError(error);
    showSavedGames();
    if (!error && savedGames().length > 0) keepSavedGames();
    return error;
  });
  return syncing;
}

function showStorageError(error) {
  storageNote.textContent = error
    ? "The browser's storage refused the saved games (" + error + "); they last only while this page is open."
    : "";
}

function showSavedGames() {
  downloadUrls.forEach((url) => URL.revokeObjectURL(url));
  downloadUrls = [];
  savesList.textContent = "";
  const games = savedGames();
  for (const game of games) {
    const url = URL.createObjectURL(new Blob([fs.readFile(SAVES + "/" + game.name)],
      { type: "application/octet-stream" }));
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

// A run's file system, its folder loaded from the browser's storage.
export async function openStorage(fileSystem, sync) {
  fs = fileSystem;
  syncStorage = sync;
  syncing = Promise.resolve("");
  const error = await sync(true);
  storedListing = listing();
  showStorageError(error);
  showSavedGames();
}

// A file from the computer goes into storage as NAME.OXL, read later by the game's reader.
export async function openFiles(files) {
  for (const file of files) {
    const base = file.name.replace(/\.[^.]*$/, "") || file.name;
    const name = base.replace(/\//g, "_") + ".OXL";
    const bytes = new Uint8Array(await file.slice(0, LARGEST_READ).arrayBuffer());
    if (!fs) continue;
    fs.writeFile(SAVES + "/" + name, bytes);
  }
  await flushSaves();
  showSavedGames();
}
