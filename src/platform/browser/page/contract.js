// What the page's script and the compiled game agree on, this side's half (the game's is
// page_contract.hpp, which names each member's arguments; a test holds the two equal): the
// members of the page object each run is given (Module.page), which the game's EM_JS bodies
// call, and the numbers both sides pass.

export const PAGE_MEMBERS = Object.freeze(["show", "log", "nextKey", "waitUntil", "tone", "end",
  "writeSave", "readSave", "record", "replay", "fast", "keyPressed", "tell", "daily", "names"]);

// What a text handed to the log is: the game's text, the player's typing as the line editor
// echoed it, the text up to a cleared screen, and a wait for a key.
export const LogNews = Object.freeze({ TEXT: 0, TYPED: 1, NEW_SCREEN: 2, WAITING_FOR_KEY: 3 });

// The page's answer to a save or a load: done, no such file (or a name it cannot keep), no
// space left, the storage failed.
export const SaveAnswer = Object.freeze({ SAVED: 0, NO_SUCH_FILE: 1, NO_SPACE: 2, STORAGE_FAILED: 3 });

// Keys above a byte are extended keys: this plus the key's scan code.
export const EXTENDED_KEY = 256;
