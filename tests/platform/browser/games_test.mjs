// Your games' pure parts under Node's own test runner: what a recording says of its game as its
// lines come (in any pieces), a game's line in the list, and which games go at the bound.

import assert from "node:assert/strict";
import test from "node:test";

import { KEPT_GAMES, SummaryReader, describe, droppedGames } from "../../../src/platform/browser/page/games.js";

const RECORDING = [
  "crisis-recording 1", "program crisis 1.0.0 (web page)", "seed 20270104", "daily 2027-01-04",
  "keys knAnna<Enter>", "keys Nova<Enter>", "turn 1 level 0 score 0 state 854e3930",
  "keys a<Space>ffff<Space>", "turn 2 level 0 score 1 state b04df2c4", "keys akffffk",
  "end destroyed status 0 turns 2 level 1 score 30 state 47895a82", "screen [R]etreat!", "",
].join("\n");

function read(text, piece) {
  const reader = new SummaryReader();
  const bytes = new TextEncoder().encode(text);
  for (let at = 0; at < bytes.length; at += piece) reader.take(bytes.subarray(at, at + piece));
  return reader.summary;
}

test("a recording's summary, read in pieces of any size", () => {
  for (const piece of [1, 3, 7, 64, 100000]) {
    assert.deepEqual(read(RECORDING, piece), {
      seed: "20270104", daily: "2027-01-04", keys: true, turns: 2, level: 1, score: 30, ended: "destroyed",
    }, "pieces of " + piece);
  }
});

test("a recording cut short says what it reached", () => {
  const cases = [
    ["the header alone", 3, { seed: "20270104", daily: null, keys: false, turns: 0, level: 0, score: 0, ended: null }],
    ["a key read", 6, { seed: "20270104", daily: "2027-01-04", keys: true, turns: 0, level: 0, score: 0, ended: null }],
    ["the second turn", 9, { seed: "20270104", daily: "2027-01-04", keys: true, turns: 2, level: 0, score: 1, ended: null }],
  ];
  for (const [what, lines, summary] of cases) {
    assert.deepEqual(read(RECORDING.split("\n").slice(0, lines).join("\n") + "\n", 5), summary, what);
  }
  // A line not yet ended is not read.
  assert.equal(read("seed 1\nturn 4 level 2 sc", 4).turns, 0);
  // Lines a recording never holds change nothing.
  assert.deepEqual(read("turn x level y score z\nend ??? turns q\ndaily 2027\nseed -1\n", 9),
    { seed: null, daily: null, keys: false, turns: 0, level: 0, score: 0, ended: null });
});

test("a game's line in the list", () => {
  const game = { started: Date.UTC(2027, 0, 4, 12, 0, 5), first: "Anna", ship: "Nova", level: 3, score: 1190,
    turns: 117, ended: "quit", daily: null, pinned: false };
  const cases = [
    [game, false, "2027-01-04 12:00 UTC: Anna of the Nova, level 3, score 1190, 117 turns, quit"],
    [{ ...game, turns: 1, ended: "wrong-code", daily: "2027-01-04", pinned: true }, false,
      "2027-01-04 12:00 UTC: Anna of the Nova, level 3, score 1190, 1 turn, wrong code, the day's game of 2027-01-04, pinned"],
    [{ ...game, first: "", ship: "", ended: null }, true, "2027-01-04 12:00 UTC: no names yet, level 3, score 1190, 117 turns, playing"],
    [{ ...game, ended: null }, false, "2027-01-04 12:00 UTC: Anna of the Nova, level 3, score 1190, 117 turns, not finished"],
  ];
  for (const [entry, playing, line] of cases) assert.equal(describe(entry, playing), line);
});

test("past the bound the oldest go, never a pinned one", () => {
  const games = Array.from({ length: KEPT_GAMES + 3 }, (_, i) => ({ id: "g" + i, started: 1000 + i, pinned: false }));
  assert.deepEqual(droppedGames(games), ["g2", "g1", "g0"]);
  assert.deepEqual(droppedGames(games.slice(3)), []);
  games[0].pinned = true;
  games[50].pinned = true;
  assert.deepEqual(droppedGames(games), ["g2", "g1"]);
  // The order they come in does not matter: when they began does.
  assert.deepEqual(droppedGames([...games].reverse()), ["g2", "g1"]);
});
