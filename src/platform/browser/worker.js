// The page's service worker: it keeps one build of the page's files for playing with no network.
// Each build has a cache of its own, named by the hash of all its files; a build's worker fills
// its cache whole, each file checked against its hash, before it can take over, and every visit
// is answered from one build's cache only, so no visit ever runs a mix of two builds. A newer
// build waits while a visit runs the old one, and takes over at the next visit.
"use strict";

// Written by the build (make_worker.py): the build's hash, and each file's SHA-256 in hex.
const BUILD = { hash: "", files: {} };

// Caches are per origin: the folder's address in the name keeps two copies of the game served
// from one site apart.
const FOLDER = new URL("./", self.location.href).href;
const PREFIX = "crisis " + FOLDER + " ";
const CACHE = PREFIX + BUILD.hash;
// The pages a newer build's visit opened before that build took over: their cache, by client.
const visits = new Map();
// How long a navigation waits for the newer build's answer before it keeps to this one.
const ASK_MS = 2000;

// The build's file a request names, or null for anything else (left to the network).
function fileOf(request) {
  if (request.method !== "GET") return null;
  const url = new URL(request.url);
  url.search = "";
  url.hash = "";
  if (!url.href.startsWith(FOLDER)) return null;
  const name = url.href.slice(FOLDER.length) || "index.html";
  return Object.prototype.hasOwnProperty.call(BUILD.files, name) ? name : null;
}

async function sha256(bytes) {
  const digest = new Uint8Array(await crypto.subtle.digest("SHA-256", bytes));
  return Array.from(digest, (byte) => byte.toString(16).padStart(2, "0")).join("");
}

// A file of this build from the server: revalidated, then, if the HTTP cache still held another
// build's, fetched afresh; refused when the server holds another build's file.
async function fetchChecked(name) {
  for (const mode of ["no-cache", "reload"]) {
    const response = await fetch(new Request(name, { cache: mode }));
    if (!response.ok) throw new Error(name + ": " + response.status);
    const bytes = await response.arrayBuffer();
    if (await sha256(bytes) === BUILD.files[name]) {
      const type = response.headers.get("Content-Type");
      return new Response(bytes, { headers: type ? { "Content-Type": type } : {} });
    }
  }
  throw new Error(name + " on the server is not this build's");
}

// Fills this build's cache, every file checked; a build that cannot be kept whole keeps nothing
// (the cache goes once every file's fetch has settled, so no late one writes into it again).
async function keepBuild() {
  const cache = await caches.open(CACHE);
  const kept = await Promise.allSettled(Object.keys(BUILD.files).map(async (name) => {
    if (!(await cache.match(name))) await cache.put(name, await fetchChecked(name));
  }));
  const failed = kept.find((outcome) => outcome.status === "rejected");
  if (failed) {
    await caches.delete(CACHE);
    throw failed.reason;
  }
}

async function dropOtherBuilds() {
  for (const name of await caches.keys()) {
    if (name.startsWith(PREFIX) && name !== CACHE) await caches.delete(name);
  }
}

// The waiting newer build's cache; null if it does not answer in time, and then it is not
// asked to take over, so a late answer changes nothing.
function askNewer(worker) {
  return new Promise((resolve) => {
    const channel = new MessageChannel();
    const timer = setTimeout(() => resolve(null), ASK_MS);
    channel.port1.onmessage = (event) => {
      clearTimeout(timer);
      resolve(typeof event.data === "string" ? event.data : null);
    };
    worker.postMessage("build", [channel.port2]);
  });
}

// The windows open on this build but the one a navigation replaces: Chromium names that one as
// the navigation's client, the standard as its replacesClientId; a browser that names neither
// counts it, so there a newer build takes over only once every window is closed.
async function otherWindows(event) {
  const leaving = [event.clientId, event.replacesClientId].filter((id) => id);
  const open = await self.clients.matchAll({ type: "window" });
  return open.filter((client) => !leaving.includes(client.id));
}

// The cache a visit to the page runs from: this build's, or, when a newer build waits and no
// other window runs this one, the newer build's, which then takes over for good. While another
// window runs this build, every visit does too, and this build's files stay.
async function cacheOfVisit(event) {
  const waiting = self.registration.waiting;
  if (!waiting) return CACHE;
  if ((await otherWindows(event)).length > 0) return CACHE;
  const newer = await askNewer(waiting);
  if (!newer) return CACHE;
  if (event.resultingClientId) visits.set(event.resultingClientId, newer);
  waiting.postMessage("take over");
  return newer;
}

async function answer(event, name) {
  const visit = name === "index.html" && event.request.mode === "navigate";
  const cacheName = visit ? await cacheOfVisit(event) : visits.get(event.clientId) || CACHE;
  const response = await (await caches.open(cacheName)).match(name);
  return response || fetch(event.request);
}

self.addEventListener("install", (event) => event.waitUntil(keepBuild()));
self.addEventListener("activate", (event) => event.waitUntil(dropOtherBuilds()));
self.addEventListener("fetch", (event) => {
  const name = fileOf(event.request);
  if (name) event.respondWith(answer(event, name));
});
// The older build's worker asks this one, waiting, which build it is, and then tells it to take
// over at a visit that runs it (cacheOfVisit); a page asks which build this is, to say once that
// it has been fetched.
self.addEventListener("message", (event) => {
  if (event.data === "take over" && event.source instanceof ServiceWorker) {
    event.waitUntil(self.skipWaiting());
  } else if (event.data === "build" && event.ports[0]) {
    event.ports[0].postMessage(CACHE);
  }
});
