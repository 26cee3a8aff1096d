#pragma once
// What the compiled game and the page's script agree on, this side's half (the page's is
// page/contract.js; a test holds the two equal and every `Module.page.NAME` of the EM_JS
// bodies to the list below). `Module.page` is the page object of the run, made afresh for each
// one by the page's runs.js:
//   show(cells, row, column)     the screen: a glyph byte and a colour byte a cell, row by row
//   log(bytes, news)             the plain stream's UTF-8 text for the log, and its LogNews
//   nextKey() -> key             resolves with the next key: its byte, or ExtendedKey + scan code
//   waitUntil(deadline)          resolves once performance.now() has reached the deadline
//   tone(hertz)                  the speaker's tone; 0 is silence
//   end(status)                  the run is over; the page keeps its last screen
//   writeSave(name, bytes)       resolves with a SaveAnswer once the storage holds the file
//   readSave(name)               resolves with {code: Saved, bytes} or {code}
//   record(bytes)                the next bytes of this run's recording
//   replay                       null, or the recording to replay: {fast, fill(into) -> count}
//   fast                         a game (no replay) with no delays and no tones
//   keyPressed() -> bool         takes a key typed since the last wait, if there is one
//   tell(summary, line)          the replay's or the recording's closing word
//   daily                        a game (no replay) that is the day's game, seeded by today's date
//   names(first, ship)           the game's two names, CP437 bytes, at each turn and at its end

#include <array>
#include <string_view>

inline constexpr std::array<std::string_view, 15> PageMembers = {
    "show",   "log",    "nextKey", "waitUntil",  "tone", "end",   "writeSave", "readSave",
    "record", "replay", "fast",    "keyPressed", "tell", "daily", "names",
};

// What a text handed to the page's log is: the game's text, the player's typing as the line
// editor echoed it, the text up to a cleared screen, and a wait for a key.
enum class LogNews : int { Text = 0, Typed = 1, NewScreen = 2, WaitingForKey = 3 };

// The page's answer to a save or a load: done, no such file (or a name it cannot keep), no
// space left, the storage failed.
enum class SaveAnswer : int { Saved = 0, NoSuchFile = 1, NoSpace = 2, StorageFailed = 3 };

// Keys above a byte are extended keys: this plus the key's scan code.
inline constexpr int ExtendedKey = 256;
