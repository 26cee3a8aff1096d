// The game's waits, handed back to the page's event loop: a key read resolves with the next
// key typed (those typed meanwhile wait in a queue, as a PC's keyboard buffer kept them), a
// delay at its deadline.

import { EXTENDED } from "./keys.js";

// The keys of the current run: those typed and not yet read, and the read waiting for one.
let keys = { queue: [], waiter: null };
// The last 256 bytes the game read, for scripts and tests.
const keyLog = [];

// A fresh queue for a new run; a read of the run before it never gets its keys.
export function newKeys() {
  keys = { queue: [], waiter: null };
}

export function deliver(key) {
  if (keys.waiter) {
    const waiter = keys.waiter;
    keys.waiter = null;
    waiter(key);
  } else {
    keys.queue.push(key);
  }
}

// Whether a key is typed and not yet read.
export function keysWaiting() {
  return keys.queue.length > 0;
}

// Takes a key typed and not yet read, for a replay that stops at the player's key.
export function takeWaitingKey() {
  if (keys.queue.length === 0) return false;
  keys.queue.shift();
  return true;
}

export function readKeys() {
  return keyLog.slice();
}

// Resolves with the next key: its byte, or EXTENDED + its scan code.
export function nextKey() {
  const owner = keys;
  const next = owner.queue.length > 0 ? Promise.resolve(owner.queue.shift())
    : new Promise((resolve) => { owner.waiter = resolve; });
  return next.then((key) => {
    if (key >= EXTENDED) keyLog.push(0, key - EXTENDED);
    else keyLog.push(key);
    if (keyLog.length > 256) keyLog.splice(0, keyLog.length - 256);
    return key;
  });
}

// Resolves once performance.now() has reached the deadline, in its milliseconds.
export async function waitUntil(deadline) {
  for (;;) {
    const left = deadline - performance.now();
    if (left <= 0) return;
    await new Promise((resolve) => setTimeout(resolve, left));
  }
}
