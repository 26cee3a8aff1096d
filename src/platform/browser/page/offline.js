// Playing with no network: the service worker (worker.js) that keeps the page's files in the
// browser, and its news; the request that the browser keep the saved games; and the game in
// one file (crisis.html), which carries its WebAssembly inside and keeps no worker.

const NEWER = "A newer version of the game has been fetched; it plays from your next visit on.";
const KEPT = "This browser now keeps the game: it plays here with no network too.";
const NOT_KEPT = "The browser did not promise to keep the saved games: it may delete them when it " +
  "runs short of space. Download the ones you want to keep.";

// Where the page remembers the newer build it has told of.
const ANNOUNCED = "crisis: newer build announced";

let newsLine, keepLine;
let askedToKeep = false;
const followed = new WeakSet();  // the workers whose install the page follows

function fromBase64(text) {
  if (Uint8Array.fromBase64) return Uint8Array.fromBase64(text);
  return Uint8Array.from(atob(text), (character) => character.charCodeAt(0));
}

// Whether the page is the game in one file, which carries its WebAssembly (gzipped, in base64).
function isOneFile() {
  return document.getElementById("crisis-wasm") !== null;
}

// The game's WebAssembly unpacked, when the page is the one file that carries it, else null.
export function embeddedGame() {
  if (!isOneFile()) return null;
  if (typeof DecompressionStream !== "function") {
    return Promise.reject(new Error("this browser cannot unpack the game in one file (it has no " +
      "DecompressionStream); a newer one can"));
  }
  const packed = new Blob([fromBase64(document.getElementById("crisis-wasm").textContent.trim())]);
  return new Response(packed.stream().pipeThrough(new DecompressionStream("gzip"))).arrayBuffer();
}

// Takes the page's lines for news of the kept game and for the storage's promise, and, on a
// page served from a web server, starts the worker once the page has loaded, behind the game.
export function openOffline(newsElement, keepElement) {
  newsLine = newsElement;
  keepLine = keepElement;
  if (isOneFile() || !("serviceWorker" in navigator)) return;
  if (document.readyState === "complete") keepPage();
  else window.addEventListener("load", keepPage, { once: true });
}

async function keepPage() {
  let registration;
  try {
    registration = await navigator.serviceWorker.register("worker.js");
  } catch (error) {
    return;  // no worker here (the browser's settings): the page plays online as before
  }
  registration.addEventListener("updatefound", () => followInstall(registration.installing));
  if (registration.installing) followInstall(registration.installing);
  // A newer build the browser fetched as this visit began, before the page could follow it.
  if (registration.waiting && navigator.serviceWorker.controller) announceNewer(registration.waiting);
  // A check for a newer build at every visit; with no network it fails, and the kept one plays.
  registration.update().catch(() => {});
}

function followInstall(worker) {
  if (!worker || followed.has(worker)) return;
  followed.add(worker);
  // A worker installing while another controls the page is a newer build: it plays next time.
  const newer = navigator.serviceWorker.controller !== null;
  worker.addEventListener("statechange", () => {
    if (worker.state === "installed" && newer) announceNewer(worker);
    if (worker.state === "activated" && !newer) newsLine.textContent = KEPT;
  });
}

// The build a worker keeps (the name of its cache), or null when it does not say.
function buildOf(worker) {
  return new Promise((resolve) => {
    const channel = new MessageChannel();
    const timer = setTimeout(() => resolve(null), 2000);
    channel.port1.onmessage = (event) => {
      clearTimeout(timer);
      resolve(event.data);
    };
    worker.postMessage("build", [channel.port2]);
  });
}

// Says that a newer build waits, once for each build, however many visits see it waiting.
async function announceNewer(worker) {
  const build = await buildOf(worker);
  try {
    if (build !== null) {
      if (localStorage.getItem(ANNOUNCED) === build) return;
      localStorage.setItem(ANNOUNCED, build);
    }
  } catch (error) { /* no storage: say it each time */ }
  newsLine.textContent = NEWER;
}

// Asked once a page, when a game is first saved: that the browser keep the page's storage
// rather than clear it to make room; a line says so when it will not promise.
export async function keepSavedGames() {
  if (askedToKeep) return;
  askedToKeep = true;
  const storage = navigator.storage;
  try {
    if (storage && storage.persist && ((await storage.persisted()) || (await storage.persist()))) return;
  } catch (error) { /* no answer is no promise */ }
  keepLine.textContent = NOT_KEPT;
}
