// The page's rules for its saved games under Node's own test runner: which names the page can
// keep, the name an opened file is kept by, and which records of the browser's storage are
// saved games (a broken one is named, never trusted).

import assert from "node:assert/strict";
import test from "node:test";

import { keepsName, nameOfOpenedFile, readRecord, stampOf } from "../../../src/platform/browser/page/saves.js";

test("the page keeps files, not folders", () => {
  const cases = [
    ["a plain name", "ANNA.OXL", true],
    ["a name in the locale's encoding", "caf\u00e9.OXL", true],
    ["spaces and dots", "my game..OXL", true],
    ["the extension alone", ".OXL", true],
    ["up a folder", "../UP.OXL", false],
    ["from the root", "/ABS.OXL", false],
    ["into a folder", "sub/NAME.OXL", false],
    ["a NUL byte", "A\0B.OXL", false],
    ["nothing", "", false],
    ["no text at all", undefined, false],
  ];
  for (const [name, fileName, kept] of cases) assert.equal(keepsName(fileName), kept, name);
});

test("an opened file is kept by its name as NAME.OXL, or not at all", () => {
  const cases = [
    ["a save", "ANNA.OXL", "ANNA.OXL"],
    ["the ending in small letters", "anna.oxl", "anna.OXL"],
    ["the ending in mixed case", "Kite.oXl", "Kite.OXL"],
    ["dots inside the name", "a.b.OXL", "a.b.OXL"],
    ["notes of the same name", "ANNA.txt", null],
    ["the ending twice", "ANNA.OXL.txt", null],
    ["no ending", "ANNA", null],
    ["the ending inside", "ANNA.OXLX", null],
  ];
  for (const [name, fileName, stored] of cases) assert.equal(nameOfOpenedFile(fileName), stored, name);
});

test("a record of the storage is a saved game, a broken file, or no file of the folder", () => {
  const bytes = new Uint8Array([65, 13, 10]);
  const file = (fields) => ({ timestamp: new Date(5000), mode: 0o100666, contents: bytes, ...fields });
  const cases = [
    ["a save as the page writes it", "/saves/ANNA.OXL", file({}), { game: "ANNA.OXL" }],
    ["a time as a number", "/saves/ANNA.OXL", file({ timestamp: 5000 }), { game: "ANNA.OXL" }],
    ["a timestamp that is not a date", "/saves/BAD.OXL", file({ timestamp: "not a date" }), { broken: "BAD.OXL" }],
    ["an invalid date", "/saves/BAD.OXL", file({ timestamp: new Date(NaN) }), { broken: "BAD.OXL" }],
    ["contents that are not bytes", "/saves/BAD.OXL", file({ contents: "ANNA" }), { broken: "BAD.OXL" }],
    ["no contents", "/saves/BAD.OXL", file({ contents: undefined }), { broken: "BAD.OXL" }],
    ["a folder's mode", "/saves/DIR.OXL", file({ mode: 0o40777 }), { broken: "DIR.OXL" }],
    ["no mode", "/saves/BAD.OXL", file({ mode: undefined }), { broken: "BAD.OXL" }],
    ["no object", "/saves/BAD.OXL", null, { broken: "BAD.OXL" }],
    ["a number", "/saves/BAD.OXL", 7, { broken: "BAD.OXL" }],
    ["the folder itself", "/saves", file({ mode: 0o40777 }), null],
    ["a temporary file", "/saves/ANNA.OXL.tmp", file({}), null],
    ["a file in a folder below", "/saves/sub/ANNA.OXL", file({}), null],
    ["another folder's file", "/other/ANNA.OXL", file({}), null],
    ["a key that is no text", 7, file({}), null],
  ];
  for (const [name, key, value, expected] of cases) {
    const record = readRecord(key, value);
    if (expected === null) assert.equal(record, null, name);
    else if (expected.broken) assert.deepEqual(record, { broken: expected.broken }, name);
    else assert.equal(record.game.name, expected.game, name);
  }
  const game = readRecord("/saves/ANNA.OXL", file({})).game;
  assert.deepEqual([...game.bytes], [65, 13, 10]);
  assert.equal(game.size, 3);
  assert.equal(game.time, 5000);
});

test("a record's timestamp tells whether it has changed", () => {
  const cases = [
    ["the same date", new Date(5000), new Date(5000), true],
    ["another date", new Date(5000), new Date(5001), false],
    ["a date and its number", new Date(5000), 5000, false],
    ["a number and its text", 5000, "5000", false],
    ["the same text", "not a date", "not a date", true],
  ];
  for (const [name, before, after, same] of cases) assert.equal(stampOf(before) === stampOf(after), same, name);
});
