// Recordings on the page: every game is recorded as it is played and offered for download
// ("this game's recording") while it plays, after it ends and after a crash; a recording the
// player opens (the file button or a drop) is told from a saved game by its first line and
// replayed.

const FORMAT = "crisis-recording";
// Enough of a file to find its first line.
const START_READ = 256;
// The game's reader refuses a recording larger than 64 MiB and reads no further, so no more is
// kept: a huge file costs no more than that.
const LARGEST_READ = 64 * 1024 * 1024 + 1;

let parts = [];  // the current game's recording, as written
let link = null;
let offeredUrl = null;

// Takes the page's download link for the recording.
export function openRecordings(linkElement) {
  link = linkElement;
  // The file is made when asked for, so it always holds every key up to now.
  link.addEventListener("click", () => {
    if (offeredUrl) URL.revokeObjectURL(offeredUrl);
    offeredUrl = URL.createObjectURL(new Blob(parts, { type: "text/plain" }));
    link.href = offeredUrl;
  });
}

// A new game's recording; `name` is the file it downloads as.
export function newRecording(name) {
  parts = [];
  if (link) link.download = name;
}

export function record(bytes) {
  parts.push(bytes);
}

// What the game has recorded so far.
export function recorded() {
  const bytes = new Uint8Array(parts.reduce((size, part) => size + part.length, 0));
  let at = 0;
  for (const part of parts) {
    bytes.set(part, at);
    at += part.length;
  }
  return bytes;
}

// What the game has recorded so far, as text; for scripts and tests.
export function recordingText() {
  return parts.map((bytes) => new TextDecoder().decode(bytes)).join("");
}

// Whether a file that starts with these bytes is a recording: its first line names the format,
// even where an editor put a byte-order mark or blanks before it, wrote it in UTF-16 or ended
// its lines otherwise. The game's reader then replays it, or refuses it as a recording, saying
// why; a saved game's first line is a name, and no name is the format's.
export function isRecording(start) {
  const utf16 = start[0] === 0xff && start[1] === 0xfe ? "utf-16le"
    : start[0] === 0xfe && start[1] === 0xff ? "utf-16be" : "";
  const text = new TextDecoder(utf16 || "utf-8").decode(start);
  return text.trimStart().split(/[\r\n]/)[0].startsWith(FORMAT);
}

// The files that are recordings, read whole (up to the limit), and the rest.
export async function sortFiles(files) {
  const recordings = [];
  const others = [];
  for (const file of files) {
    const start = new Uint8Array(await file.slice(0, START_READ).arrayBuffer());
    if (isRecording(start)) {
      recordings.push({ name: file.name, bytes: new Uint8Array(await file.slice(0, LARGEST_READ).arrayBuffer()) });
    } else {
      others.push(file);
    }
  }
  return { recordings, others };
}

// The recording as the game reads it: its bytes a piece at a time.
export function replaySource(bytes, fast) {
  let at = 0;
  return {
    fast,
    fill(into) {
      const count = Math.min(into.length, bytes.length - at);
      into.set(bytes.subarray(at, at + count));
      at += count;
      return count;
    },
  };
}
