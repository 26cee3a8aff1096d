// How the page tells a recording the player opens from a saved game: by its first line, so a
// recording an editor has changed is still refused as a recording, with the game's reason.

import assert from "node:assert/strict";
import test from "node:test";

import { isRecording } from "../../../src/platform/browser/page/recordings.js";

const bytes = (text) => new TextEncoder().encode(text);

function utf16(text, bigEndian) {
  const out = [bigEndian ? 0xfe : 0xff, bigEndian ? 0xff : 0xfe];
  for (const c of text) out.push(...(bigEndian ? [0, c.charCodeAt(0)] : [c.charCodeAt(0), 0]));
  return new Uint8Array(out);
}

test("a recording is known by its first line, and a saved game is not one", () => {
  const header = "crisis-recording 1\nprogram crisis 1.0.0\nseed 1\n";
  const cases = [
    ["a recording as the game writes it", bytes(header), true],
    ["with a byte-order mark", new Uint8Array([0xef, 0xbb, 0xbf, ...bytes(header)]), true],
    ["with CR line ends", bytes(header.replaceAll("\n", "\r")), true],
    ["with CR LF line ends", bytes(header.replaceAll("\n", "\r\n")), true],
    ["after blank lines and blanks", bytes("\n\n  crisis-recording 1\n"), true],
    ["a newer version", bytes("crisis-recording 9\n"), true],
    ["in UTF-16, little-endian", utf16(header, false), true],
    ["in UTF-16, big-endian", utf16(header, true), true],
    ["a saved game", bytes("Anna\r\nNova\r\n0\r\n"), false],
    ["a saved game named like the format", bytes("crisis\r\nNova\r\n"), false],
    ["the format further on", bytes("Anna\r\ncrisis-recording 1\n"), false],
    ["nothing", new Uint8Array(0), false],
  ];
  for (const [name, start, recording] of cases) assert.equal(isRecording(start), recording, name);
});
