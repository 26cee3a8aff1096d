// The verification code spelled out under Node's own test runner: each character with its case
// or its symbol's name, and the code found in the game's lines that show it.

import assert from "node:assert/strict";
import test from "node:test";

import { codeInLine, spell } from "../../../src/platform/browser/page/spelling.js";

test("each character is spelled with its case or its name", () => {
  const cases = [
    ["TZ#l|", "capital T, capital Z, number sign, small l, vertical bar"],
    ["Zq9!x", "capital Z, small q, 9, exclamation mark, small x"],
    ["^'_`\"", "caret, apostrophe, underscore, grave accent, quotation mark"],
    ["a b", "small a, space, small b"],
    ["{}[]()<>", "left curly bracket, right curly bracket, left square bracket, right square bracket, " +
      "left parenthesis, right parenthesis, less-than sign, greater-than sign"],
    ["\u00e9\u00c9\u2302", "small \u00e9, capital \u00c9, \u2302"],
    ["", ""],
  ];
  for (const [code, spelled] of cases) assert.equal(spell(code), spelled, code);
});

test("every character a new campaign's code can hold has a spelling of its own", () => {
  const spellings = new Set();
  for (let point = "!".codePointAt(0); point <= "}".codePointAt(0); ++point) {
    const character = String.fromCodePoint(point);
    const spelled = spell(character);
    assert.ok(/[a-z]/.test(spelled) || /^[0-9]$/.test(spelled), character + " is spelled " + spelled);
    spellings.add(spelled);
  }
  assert.equal(spellings.size, "}".codePointAt(0) - "!".codePointAt(0) + 1);
});

test("the code is found in the lines that show it", () => {
  const cases = [
    ["Your verification code is TZ#l|", "TZ#l|"],
    ["Your verification code is TZ#l|  Press any key to continue...", "TZ#l|"],
    ["Your verification code is  a b ", " a b "],
    ["Enter your verification code.", null],
    ["  Your verification code is X", null],
  ];
  for (const [line, code] of cases) assert.equal(codeInLine(line), code, line);
});
