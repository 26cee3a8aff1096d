// Code page 437 as the game draws it: each byte's 8x16 glyph and its Unicode character, from the
// font the build makes out of GNU Unifont and the game's own table.

import { CrisisFont } from "./font.js";

// 16 bytes a glyph, top row first, high bit leftmost.
export const glyphBits = Uint8Array.from(atob(CrisisFont.glyphs), (c) => c.charCodeAt(0));
// The Unicode character of each byte.
export const unicodeOf = CrisisFont.unicode;
// The byte of each character above ASCII, for typed text: the first byte that shows it.
export const byteOf = new Map();
for (let byte = 128; byte < 256; ++byte) {
  if (!byteOf.has(unicodeOf[byte])) byteOf.set(unicodeOf[byte], byte);
}
