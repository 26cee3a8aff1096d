"""The page's saved games in the browser's storage (IndexedDB), looked at as the browser holds
them: two tabs saving side by side keep each other's saves, a name the page cannot keep is
refused with the game's message, an opened file never replaces a stored save unseen, and a
broken record in the storage is skipped and named while the other saves load and new ones are
kept."""

import contextlib
import functools
import http.server
import os
import shutil
import tempfile
import threading
import time
import unittest

import crisis_page
from crisis_page import PAGE_FOLDER, PageSession, serve
from test_files import CODE, save_bytes

SAVE_PROMPT = "What file do you want to save the game to?[No extension]"
HAIL_MENU = "[Q]uit game"

# The storage as the browser holds it: the database and store the page has always used, one
# record a file, keyed by its path in the saved games' folder.
STORED = """
const done = arguments[arguments.length - 1];
const open = indexedDB.open("/saves");
open.onerror = () => done({error: String(open.error)});
open.onsuccess = () => {
  const db = open.result;
  if (!db.objectStoreNames.contains("FILE_DATA")) { db.close(); done({}); return; }
  const request = db.transaction("FILE_DATA").objectStore("FILE_DATA").openCursor();
  const files = {};
  request.onsuccess = () => {
    const cursor = request.result;
    if (!cursor) { db.close(); done(files); return; }
    if (cursor.key.endsWith(".OXL")) files[cursor.key] = Array.from(cursor.value.contents || []);
    cursor.continue();
  };
  request.onerror = () => { db.close(); done({error: String(request.error)}); };
};
"""

# Puts records into the storage as another page (an older one, or a broken one) left them.
PUT_RECORDS = """
const [records, done] = [arguments[0], arguments[arguments.length - 1]];
const open = indexedDB.open("/saves");
open.onsuccess = () => {
  const db = open.result;
  const transaction = db.transaction("FILE_DATA", "readwrite");
  for (const [key, timestamp, contents] of records) {
    transaction.objectStore("FILE_DATA").put(
      {timestamp: timestamp === null ? new Date() : timestamp, mode: 33206,
       contents: new Uint8Array(contents)}, key);
  }
  transaction.oncomplete = () => { db.close(); done(true); };
  transaction.onerror = () => { db.close(); done(String(transaction.error)); };
};
open.onerror = () => done(String(open.error));
"""


STORED_NAMES = """
const done = arguments[arguments.length - 1];
const open = indexedDB.open("/saves");
open.onerror = () => done({error: String(open.error)});
open.onsuccess = () => {
  const db = open.result;
  const request = db.transaction("FILE_DATA").objectStore("FILE_DATA").getAllKeys();
  request.onsuccess = () => { db.close(); done(request.result.filter((key) => key.endsWith(".OXL"))); };
  request.onerror = () => { db.close(); done({error: String(request.error)}); };
};
"""


def stored_names(s):
    """The names of the files in the browser's storage, their contents left unread."""
    names = s.driver.execute_async_script(STORED_NAMES)
    if "error" in names:
        raise AssertionError("the storage could not be read: %s" % names["error"])
    return sorted(key[len("/saves/"):] for key in names)


def stored(s):
    """{name: bytes} of the saved games in the browser's storage."""
    files = s.driver.execute_async_script(STORED)
    if "error" in files:
        raise AssertionError("the storage could not be read: %s" % files["error"])
    return {key[len("/saves/"):]: bytes(value) for key, value in files.items()}


class _SlowGameHandler(http.server.SimpleHTTPRequestHandler):
    """Serves the page, the compiled game a second and a half late."""

    def do_GET(self):
        if self.path.endswith("crisis.wasm"):
            time.sleep(1.5)
        try:
            super().do_GET()
        except ConnectionError:
            pass  # a page reloaded meanwhile

    def log_message(self, *args):
        pass


@contextlib.contextmanager
def serve_the_game_late():
    handler = functools.partial(_SlowGameHandler, directory=PAGE_FOLDER)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    try:
        yield "http://127.0.0.1:%d/" % server.server_address[1]
    finally:
        server.shutdown()
        server.server_close()


def note(s):
    return s.js("return document.getElementById('storage').textContent")


# Notes every reading of a record's contents the page asks of the storage, by key, and every
# listing of the store's keys.
READ_WATCH = """
window.recordsRead = [];
window.listings = 0;
// The saved games' storage alone (the page keeps its games in another).
const ofSaves = (store) => store.transaction.db.name === "/saves";
for (const name of ["get", "getAll", "openCursor"]) {
  for (const kind of [IDBObjectStore, IDBIndex]) {
    const original = kind.prototype[name];
    kind.prototype[name] = function (key) {
      if (ofSaves(this instanceof IDBIndex ? this.objectStore : this)) {
        window.recordsRead.push(name === "get" ? String(key) : name + " of every record");
      }
      return original.apply(this, arguments);
    };
  }
}
const keys = IDBObjectStore.prototype.getAllKeys;
IDBObjectStore.prototype.getAllKeys = function () {
  if (ofSaves(this)) window.listings += 1;
  return keys.apply(this, arguments);
};
"""

MIB = 1024 * 1024


class SavedGames(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="crisis-web-saves-")
        self.addCleanup(shutil.rmtree, self.folder, ignore_errors=True)

    def open_file(self, s, name, data):
        path = os.path.join(self.folder, name)
        with open(path, "wb") as file:
            file.write(data)
        s.upload(path)

    def put(self, s, name, data):
        self.open_file(s, name, data)
        s.wait_until(lambda: name in stored_names(s) and name in s.files(), "%s in storage" % name)

    def to_the_hail(self, s, name):
        s.wait_for("Press any key to continue")
        s.type("x")
        s.cursor_after("Do you wish to load a saved game? ")
        s.type("y")
        s.wait_for("What is the file name of the saved game?[No extension]")
        s.line(name)
        s.wait_for("Enter your verification code!")
        s.line(CODE)
        s.wait_for(HAIL_MENU)

    def save_as(self, s, name):
        s.type("s")
        s.wait_for(SAVE_PROMPT)
        s.line(name)

    def test_two_tabs_keep_each_others_saves(self):
        with serve() as url, PageSession(url) as s:
            self.put(s, "ANNA.OXL", save_bytes())
            first = s.driver.current_window_handle
            s.driver.switch_to.new_window("tab")
            s.open()
            second = s.driver.current_window_handle
            self.to_the_hail(s, "ANNA")
            self.save_as(s, "TWO")
            s.wait_for("Press any key to continue.")
            s.wait_until(lambda: "TWO.OXL" in stored(s), "the second tab's save in storage")

            s.driver.switch_to.window(first)
            # What the other tab saved shows in this tab's list.
            s.wait_until(lambda: "TWO.OXL" in s.files(), "the other tab's save in this tab's list")
            self.to_the_hail(s, "ANNA")
            self.save_as(s, "ONE")
            s.wait_for("Press any key to continue.")
            s.wait_until(lambda: "ONE.OXL" in stored(s), "the first tab's save in storage")
            self.assertEqual(sorted(stored(s)), ["ANNA.OXL", "ONE.OXL", "TWO.OXL"])
            self.assertEqual(s.files(), ["ANNA.OXL", "ONE.OXL", "TWO.OXL"])
            s.driver.switch_to.window(second)
            s.wait_until(lambda: s.files() == ["ANNA.OXL", "ONE.OXL", "TWO.OXL"],
                         "the first tab's save in the second tab's list")

    def test_the_list_reads_a_record_only_when_it_is_new_or_changed(self):
        with serve() as url, PageSession(url) as s:
            s.driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source": READ_WATCH})
            s.reload()
            self.put(s, "ANNA.OXL", save_bytes())
            self.put(s, "BORIS.OXL", save_bytes(first=b"Boris"))

            def listed_again():
                before = s.js("return window.listings")
                s.js("document.dispatchEvent(new Event('visibilitychange'))")
                s.wait_until(lambda: s.js("return window.listings") > before, "the list read again")
            # The page knows what it stored itself, however often the list is read.
            listed_again()
            listed_again()
            self.assertEqual(s.js("return window.recordsRead"), [])
            # Another page's save over BORIS is read once, and ANNA not at all.
            self.assertEqual(s.driver.execute_async_script(PUT_RECORDS, [
                ["/saves/BORIS.OXL", None, list(save_bytes(first=b"Bruno"))]]), True)
            listed_again()
            s.wait_until(lambda: s.js("return window.recordsRead") == ["/saves/BORIS.OXL"], "BORIS read once")
            listed_again()
            # The next visit knows them too; one changed meanwhile is read, once.
            self.assertEqual(s.driver.execute_async_script(PUT_RECORDS, [
                ["/saves/ANNA.OXL", None, list(save_bytes(first=b"Anne"))]]), True)
            s.reload()
            s.wait_until(lambda: s.js("return window.recordsRead") == ["/saves/ANNA.OXL"], "ANNA read once")
            self.assertEqual(s.files(), ["ANNA.OXL", "BORIS.OXL"])
            listed_again()
            # The bytes are read when the player downloads the file, or the game loads it.
            self.assertEqual(s.downloaded("BORIS.OXL"), save_bytes(first=b"Bruno"))
            self.to_the_hail(s, "ANNA")
            self.assertEqual(s.js("return window.recordsRead"), ["/saves/ANNA.OXL"] + ["/saves/BORIS.OXL", "/saves/ANNA.OXL"])

    def test_a_file_larger_than_the_reader_takes_is_refused_at_once(self):
        cases = (("BIG.OXL", 70 * MIB, False), ("EDGE.OXL", 64 * MIB + 1, False), ("FULL.OXL", 64 * MIB, True))
        with serve() as url, PageSession(url) as s:
            s.wait_for("Press any key to continue")
            s.type("x")
            s.cursor_after("Do you wish to load a saved game? ")
            for name, size, kept in cases:
                with self.subTest(name=name):
                    path = os.path.join(self.folder, name)
                    with open(path, "wb") as file:
                        file.write(save_bytes(first=name[:-4].encode()))
                        file.truncate(size)
                    s.upload(path)
                    if kept:
                        s.wait_until(lambda: name in s.files(), "%s in the list" % name)
                        self.assertEqual(note(s), "")
                    else:
                        refusal = name + " was not opened: it is larger than 64 MiB, which no saved game is."
                        s.wait_until(lambda: note(s) == refusal, "the refusal of %s" % name)
                        self.assertNotIn(name, s.files())
            self.assertEqual(stored_names(s), ["FULL.OXL"])
            # The game waits at its question as before, and loads what was kept.
            s.type("y")
            s.wait_for("What is the file name of the saved game?[No extension]")
            s.line("FULL")
            s.wait_for("Enter your verification code!")

    def test_a_name_the_page_cannot_keep_is_refused_as_the_game_refuses_a_save(self):
        for name in ("../UP", "/ABS", "sub/NAME"):
            with self.subTest(name), serve() as url, PageSession(url) as s:
                self.put(s, "ANNA.OXL", save_bytes())
                self.to_the_hail(s, "ANNA")
                self.save_as(s, name)
                message = "The game could not be saved: No such file or directory"
                s.wait_for(message)
                rows = s.rows()
                row = next(i for i, r in enumerate(rows) if r.startswith(message))
                self.assertEqual(s.screen()["colours"][row][:len(message)], [12] * len(message))
                # The dialogue goes on as after any save.
                s.wait_for("Press any key to continue.")
                self.assertEqual(sorted(stored(s)), ["ANNA.OXL"])
                self.assertEqual(s.files(), ["ANNA.OXL"])
                self.assertIsNone(s.ended())

    def test_an_opened_file_never_replaces_a_stored_save_unseen(self):
        with serve() as url, PageSession(url) as s:
            anna = save_bytes()
            self.put(s, "ANNA.OXL", anna)
            # Notes of the same name, and another file that says it is ANNA's save.
            self.open_file(s, "ANNA.txt", b"my notes on Anna's campaign\r\n")
            s.wait_until(lambda: "ANNA.txt" in note(s), "a line about the notes")
            self.assertIn("ANNA.txt was not opened: a saved game's name ends in .OXL.", note(s))
            self.open_file(s, "ANNA.oxl", save_bytes(first=b"Other"))
            s.wait_until(lambda: "ANNA.oxl" in note(s), "a line about the second ANNA")
            self.assertIn("ANNA.oxl was not opened: ANNA.OXL is saved here already, and is kept.",
                          note(s))
            self.assertEqual(stored(s), {"ANNA.OXL": anna})
            # A name of its own goes in, whatever the case of its ending.
            self.put(s, "BORIS.OXL", save_bytes(first=b"Boris"))
            self.open_file(s, "kite.Oxl", save_bytes(first=b"Kite"))
            s.wait_until(lambda: "kite.OXL" in s.files(), "kite.OXL in the list")
            self.assertEqual(sorted(stored(s)), ["ANNA.OXL", "BORIS.OXL", "kite.OXL"])
            self.assertEqual(stored(s)["ANNA.OXL"], anna)

    def test_a_broken_record_is_skipped_and_named_and_the_other_saves_go_on(self):
        with serve() as url, PageSession(url) as s:
            self.put(s, "ANNA.OXL", save_bytes())
            self.assertEqual(s.driver.execute_async_script(PUT_RECORDS, [
                ["/saves/BAD.OXL", "not a date", list(save_bytes(first=b"Bad"))],
                ["/saves/OLD.OXL", None, list(save_bytes(ship=b"Elder"))],
            ]), True)
            s.reload()
            s.wait_until(lambda: "BAD.OXL" in note(s), "a line naming the broken record")
            self.assertIn("BAD.OXL", note(s))
            self.assertEqual(s.files(), ["ANNA.OXL", "OLD.OXL"])
            self.to_the_hail(s, "OLD")
            self.assertIn("Elder's Stats...", s.text())
            self.save_as(s, "NEW")
            s.wait_for("Press any key to continue.")
            s.wait_until(lambda: "NEW.OXL" in stored(s), "the new save in storage")
            self.assertIsNone(s.ended())
            self.assertEqual(s.files(), ["ANNA.OXL", "NEW.OXL", "OLD.OXL"])
            # The game goes on taking keys, and another file opens.
            self.put(s, "LATER.OXL", save_bytes(first=b"Later"))
            s.type("x")
            s.wait_for("[R]etreat!")
            self.assertIsNone(s.ended())

    def test_a_save_is_kept_through_a_reload_at_once(self):
        # The game says it saved only once the storage holds the save.
        with serve() as url, PageSession(url) as s:
            self.put(s, "ANNA.OXL", save_bytes())
            self.to_the_hail(s, "ANNA")
            self.save_as(s, "QUICK")
            s.wait_for("Press any key to continue.")
            s.reload()
            self.assertIn("QUICK.OXL", stored(s))
            s.wait_until(lambda: "QUICK.OXL" in s.files(), "the save in the list after the reload")

    def test_a_file_opened_before_the_storage_is_ready_is_kept(self):
        with serve_the_game_late() as url, PageSession(url) as s:
            # Dropped the moment the page's script has run, while the game is still loading.
            s.driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source": """
                document.addEventListener("DOMContentLoaded", () => {
                  const data = new DataTransfer();
                  data.items.add(new File([new Uint8Array(%s)], "EARLY.OXL"));
                  document.body.dispatchEvent(new DragEvent("drop", {dataTransfer: data, bubbles: true}));
                });""" % list(save_bytes(first=b"Early"))})
            s.reload()
            s.wait_until(lambda: "EARLY.OXL" in s.files(), "the early file in the list")
            self.assertIn("EARLY.OXL", stored(s))

    def test_without_the_browsers_storage_saves_last_while_the_page_is_open(self):
        with serve() as url, PageSession(url) as s:
            # A browser that refuses the page its storage (a private window, a policy).
            s.driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source": """
                Object.defineProperty(window, "indexedDB", {get: () => ({open() {
                  throw new DOMException("access to the storage is denied", "SecurityError");
                }})});"""})
            s.reload()
            s.wait_until(lambda: "refused" in note(s), "a line saying the storage refused")
            self.assertIn("they last only while this page is open", note(s))
            self.open_file(s, "ANNA.OXL", save_bytes())
            s.wait_until(lambda: s.files() == ["ANNA.OXL"], "the opened file in the list")
            self.to_the_hail(s, "ANNA")
            self.save_as(s, "KEPT")
            s.wait_for("Press any key to continue.")
            self.assertEqual(s.files(), ["ANNA.OXL", "KEPT.OXL"])
            self.assertNotIn("could not be saved", s.text())


if __name__ == "__main__":
    crisis_page.main()
