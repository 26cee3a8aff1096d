// Runs of the game: each a fresh instance of the compiled module (createCrisis, from the
// Emscripten build), which calls the page through Module.page. A run that ends leaves its last
// screen with a line under it; the next key or click starts a new one.

import { restartLog, takeLog } from "./log.js";
import { show, stopBlink } from "./screen.js";
import { startAudio, tone } from "./sound.js";
import { readSave, writeSave } from "./saves.js";
import { deliver, newKeys, nextKey, waitUntil } from "./waiting.js";

const GAME_OVER = "The game is over. Press a key or click to play again.";

let run = null;   // the current run: {ended}
let wasm = null;  // the compiled module, instantiated afresh for every run
let message, reasonLine;

// Takes the page's lines for the end of a run, compiles the game and starts the first run.
export function openRuns(messageElement, reasonElement) {
  message = messageElement;
  reasonLine = reasonElement;
  wasm = compileGame();
  startRun();
}

// The status the run ended with, or null while it goes on.
export function runEnded() {
  return run ? run.ended : null;
}

// A key for the game; after the end of a run, the start of the next.
export function press(key) {
  if (!run) return;
  if (run.ended !== null) {
    startRun();
    return;
  }
  startAudio();
  deliver(key);
}

function end(status, reason) {
  if (!run || run.ended !== null) return;
  run.ended = status;
  tone(0);
  stopBlink();
  reasonLine.textContent = reason ? "The game stopped: " + reason : "";
  message.textContent = GAME_OVER;
}

// Ends the run for a reason of the page's (the module failed, a script error). A plain Error
// is its message alone; the others keep their kind ("TypeError: ...").
export function fail(reason) {
  const text = reason instanceof Error && reason.name === "Error" ? reason.message : String(reason);
  if (run && run.ended === null) end(1, text.replace(/\s+/g, " ").slice(0, 160));
}

export function startRun() {
  run = { ended: null };
  const owner = run;
  newKeys();
  restartLog();
  message.textContent = "";
  reasonLine.textContent = "";
  const page = {
    show: (cells, row, column) => { if (run === owner) show(cells, row, column); },
    log: (bytes, news) => { if (run === owner) takeLog(bytes, news); },
    nextKey: () => (run === owner ? nextKey() : new Promise(() => {})),
    waitUntil,
    tone: (hertz) => { if (run === owner) tone(hertz); },
    end: (status) => { if (run === owner) end(status); },
    writeSave,
    readSave,
  };
  createCrisis({
    page,
    instantiateWasm(imports, receive) {
      wasm.then((module) => WebAssembly.instantiate(module, imports))
        .then((instance) => receive(instance), (error) => { if (run === owner) fail(error); });
      return {};
    },
    onAbort: (what) => { if (run === owner) fail(what); },
    print: (text) => console.log(text),
    printErr: (text) => console.warn(text),
  }).catch((error) => { if (run === owner) fail(error); });
}

const GAME_FILE = "crisis.wasm";

function isWebAssembly(bytes) {
  return bytes.length >= 4 && bytes[0] === 0 && bytes[1] === 0x61 && bytes[2] === 0x73 && bytes[3] === 0x6d;
}

// A server's refusal (a 404, a proxy's error page in the game's place) is named with what the
// server said, never compiled as WebAssembly to fail with a compiler's words.
async function compileGame() {
  const response = await fetch(GAME_FILE);
  if (!response.ok) {
    throw new Error((GAME_FILE + " could not be fetched: " + response.status + " " + response.statusText).trim());
  }
  const notWebAssembly = () => new Error(GAME_FILE + " is not WebAssembly (the server sent " +
    (response.headers.get("Content-Type") || "no type") + ")");
  if (WebAssembly.compileStreaming) {
    const copy = response.clone();  // read only when the compiler refuses the stream
    try {
      return await WebAssembly.compileStreaming(response);
    } catch (error) {
      if (!isWebAssembly(new Uint8Array(await copy.arrayBuffer()))) throw notWebAssembly();
      throw error;
    }
  }
  const bytes = new Uint8Array(await response.arrayBuffer());
  if (!isWebAssembly(bytes)) throw notWebAssembly();
  return WebAssembly.compile(bytes);
}
