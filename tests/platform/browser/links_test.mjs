// A shared game's link under Node's own test runner: made and read back byte for byte, read as
// zlib's raw deflate (as crisis --share makes it), and every bound a link meets: its length
// before anything is decoded, base64url alone, a recording that inflates past the reader's
// limit, a deflate stream cut short or none at all.

import assert from "node:assert/strict";
import test from "node:test";
import zlib from "node:zlib";

import {
  LINK_LIMIT, RECORDING_LIMIT, carriesRecording, fromBase64Url, inflate, makeLink, pageAddress, readLink,
  toBase64Url,
} from "../../../src/platform/browser/page/links.js";

const PAGE = "https://example.org/crisis/";
const RECORDING = new TextEncoder().encode("crisis-recording 1\nprogram crisis 1.0.0\nseed 7\nkeys knAnna<Enter>\n");

function base64url(bytes) {
  return Buffer.from(bytes).toString("base64url");
}

test("a link is the page's address, #r= and the recording deflated in base64url, and reads back", async () => {
  const link = await makeLink(PAGE, RECORDING);
  assert.ok(link.startsWith(PAGE + "#r="));
  assert.match(link.slice(PAGE.length + 3), /^[A-Za-z0-9_-]+$/);
  // What the terminal's zlib reads of it.
  assert.deepEqual(new Uint8Array(zlib.inflateRawSync(Buffer.from(link.slice(PAGE.length + 3), "base64url"))),
    RECORDING);
  assert.deepEqual(await readLink(link), { bytes: RECORDING });
  // And one crisis --share makes (zlib's level 9) reads on the page.
  const shared = PAGE + "#r=" + base64url(zlib.deflateRawSync(RECORDING, { level: 9 }));
  assert.deepEqual(await readLink(shared), { bytes: RECORDING });
});

test("base64url without padding, both ways, for every length", () => {
  for (let length = 0; length < 70; ++length) {
    const bytes = Uint8Array.from({ length }, (_, i) => (i * 97 + length * 13) & 255);
    const text = toBase64Url(bytes);
    assert.equal(text, base64url(bytes), "length " + length);
    assert.deepEqual(fromBase64Url(text), bytes, "length " + length);
  }
  for (const text of ["ab=", "a+b/", "ab cd", "abcde", "ab%3D", "é"]) assert.equal(fromBase64Url(text), null, text);
});

test("the page's address for a link is where it is, without its fragment", () => {
  const cases = [
    ["https://example.org/crisis/", "https://example.org/crisis/"],
    ["https://example.org/crisis/index.html?fast#r=abcd", "https://example.org/crisis/index.html?fast"],
    ["file:///home/anna/crisis.html#", "file:///home/anna/crisis.html"],
  ];
  for (const [href, address] of cases) assert.equal(pageAddress(href), address);
  assert.equal(carriesRecording("#r=abc"), true);
  for (const hash of ["", "#", "#x=abc", "#R=abc"]) assert.equal(carriesRecording(hash), false, hash);
});

test("a link that carries no recording is refused, saying why", async () => {
  const good = base64url(zlib.deflateRawSync(RECORDING));
  const notBase64 = "the link's recording (after \"#r=\") is not base64url: it holds a character other than " +
    "A-Z, a-z, 0-9, - and _, or is cut short";
  const cases = [
    ["too long", PAGE + "#r=" + "A".repeat(LINK_LIMIT), "the link is " + (PAGE.length + 3 + LINK_LIMIT) +
      " characters long; a link holds at most 262144 (256 KiB)"],
    ["no mark", PAGE + "#x=" + good, "the link carries no recording: it has no \"#r=\""],
    ["padding", PAGE + "#r=" + good + "==", notBase64],
    ["standard base64's characters", PAGE + "#r=" + good.replace(/-|_/g, "+") + "+/", notBase64],
    ["a length no bytes give", PAGE + "#r=" + good.slice(0, 4 * Math.floor(good.length / 4)) + "A", notBase64],
    ["nothing after the mark", PAGE + "#r=", notBase64],
    ["cut short", PAGE + "#r=" + good.slice(0, 12), "the link's recording is damaged: its deflate stream is cut short"],
  ];
  for (const [what, link, problem] of cases) assert.deepEqual(await readLink(link), { problem }, what);
  // Bytes that are no deflate stream: Node's inflater says so at their end, a browser's as it
  // takes them, so the words differ; refused all the same.
  const junk = await readLink(PAGE + "#r=" + base64url(new TextEncoder().encode("no deflate stream at all")));
  assert.match(junk.problem, /^the link's recording is damaged: /);
});

test("a recording that inflates past the reader's limit is stopped and refused", async () => {
  const bomb = zlib.deflateRawSync(Buffer.alloc(RECORDING_LIMIT + 1), { level: 9 });
  assert.ok(bomb.length < 100_000, "64 MiB of zeros deflate to " + bomb.length + " bytes");
  assert.deepEqual(await inflate(new Uint8Array(bomb)), { problem: "it inflates to more than 67108864 bytes" });
  const link = PAGE + "#r=" + base64url(bomb);
  assert.ok(link.length < LINK_LIMIT);
  assert.deepEqual(await readLink(link),
    { problem: "the link's recording is damaged: it inflates to more than 67108864 bytes" });
  // The limit itself is taken.
  const atLimit = await inflate(new Uint8Array(zlib.deflateRawSync(Buffer.alloc(1000))), 1000);
  assert.equal(atLimit.bytes.length, 1000);
  assert.deepEqual(await inflate(new Uint8Array(zlib.deflateRawSync(Buffer.alloc(1001))), 1000),
    { problem: "it inflates to more than 1000 bytes" });
});
