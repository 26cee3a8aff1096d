// A game shared as a link: the page's address, then "#r=" and the recording, compressed with
// raw deflate (the browser's CompressionStream) and written in base64url without padding, as
// `crisis --share` writes it and `crisis --replay LINK` reads it. The fragment never reaches a
// server. A link is anyone's input: one too long is refused before anything of it is decoded,
// its recording may inflate to no more than the game's reader takes, and the bytes it carries
// then meet the refusals of a recording file.

export const MARK = "#r=";
// The longest link made or read: 256 KiB (a game of a hundred turns takes some 3 KB).
export const LINK_LIMIT = 256 * 1024;
// The game's reader takes no recording larger than this.
export const RECORDING_LIMIT = 64 * 1024 * 1024;
// The deflated bytes go to the inflater a piece at a time, so that a recording that inflates
// past the limit is stopped within a few MiB of it, whatever the browser does with one piece.
const PIECE = 4096;

const NOT_BASE64 = "the link's recording (after \"#r=\") is not base64url: it holds a character " +
  "other than A-Z, a-z, 0-9, - and _, or is cut short";

// The page's own address, for a link: where it is, without its fragment.
export function pageAddress(href) {
  const hash = href.indexOf("#");
  return hash < 0 ? href : href.slice(0, hash);
}

// Whether an address's fragment (location.hash) carries a recording.
export function carriesRecording(hash) {
  return hash.startsWith(MARK);
}

export function toBase64Url(bytes) {
  let binary = "";
  for (let at = 0; at < bytes.length; at += 0x8000) {
    binary += String.fromCharCode.apply(null, bytes.subarray(at, at + 0x8000));
  }
  return btoa(binary).replace(/\+/g, "-").replace(/\//g, "_").replace(/=+$/, "");
}

// Base64url without padding back to its bytes: null where the text holds another character or
// has a length no bytes give.
export function fromBase64Url(text) {
  if (text.length % 4 === 1 || !/^[A-Za-z0-9_-]*$/.test(text)) return null;
  const binary = atob(text.replace(/-/g, "+").replace(/_/g, "/"));
  return Uint8Array.from(binary, (character) => character.charCodeAt(0));
}

function joined(pieces, size) {
  const bytes = new Uint8Array(size);
  let at = 0;
  for (const piece of pieces) {
    bytes.set(piece, at);
    at += piece.length;
  }
  return bytes;
}

// Raw deflate back to its bytes: {bytes}, or {problem} where they are no deflate stream, are cut
// short, go on after its end (where the browser's inflater says so), or come to more than
// `limit` bytes.
export async function inflate(deflated, limit = RECORDING_LIMIT) {
  const stream = new DecompressionStream("deflate-raw");
  const writer = stream.writable.getWriter();
  const reader = stream.readable.getReader();
  // Where the inflater gave up: while it took the bytes (they are no deflate stream, or more
  // follow its end), or at their end (the stream is cut short).
  let closing = false;
  let stopped = false;
  const feeding = (async () => {
    for (let at = 0; at < deflated.length && !stopped; at += PIECE) {
      await writer.write(deflated.subarray(at, at + PIECE));
    }
    closing = true;
    if (!stopped) await writer.close();
  })();
  feeding.catch(() => {});  // its failure is the reader's to see
  const pieces = [];
  let size = 0;
  try {
    for (;;) {
      const { done, value } = await reader.read();
      if (done) break;
      size += value.length;
      if (size > limit) {
        stopped = true;
        reader.cancel().catch(() => {});
        return { problem: "it inflates to more than " + limit + " bytes" };
      }
      pieces.push(value);
    }
  } catch (error) {
    return { problem: closing ? "its deflate stream is cut short" : "it is no deflate stream, or bytes follow its end" };
  }
  return { bytes: joined(pieces, size) };
}

export async function deflate(bytes) {
  const stream = new Blob([bytes]).stream().pipeThrough(new CompressionStream("deflate-raw"));
  return new Uint8Array(await new Response(stream).arrayBuffer());
}

// The link to the recording for the page at `address`.
export async function makeLink(address, bytes) {
  return address + MARK + toBase64Url(await deflate(bytes));
}

// The recording a link carries: {bytes}, or {problem} saying why it carries none. The length is
// the first thing looked at, so a link of megabytes is refused before any of it is decoded.
export async function readLink(link) {
  if (link.length > LINK_LIMIT) {
    return { problem: "the link is " + link.length + " characters long; a link holds at most " + LINK_LIMIT +
      " (256 KiB)" };
  }
  const at = link.indexOf(MARK);
  if (at < 0) return { problem: "the link carries no recording: it has no \"#r=\"" };
  const deflated = fromBase64Url(link.slice(at + MARK.length));
  if (!deflated || deflated.length === 0) return { problem: NOT_BASE64 };
  const inflated = await inflate(deflated);
  return inflated.bytes ? inflated : { problem: "the link's recording is damaged: " + inflated.problem };
}
