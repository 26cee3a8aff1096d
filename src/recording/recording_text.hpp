#pragma once
// How a recording writes keys and bytes so that a person can read them, and reads them back:
// printable ASCII as itself, the bytes 128 to 254 as their code page 437 glyphs in UTF-8, and
// everything else in angle brackets, by name or number: <Enter>, <Space>, <Ctrl-C>, <F1>,
// <Alt-Q>, <Ext-200> (an extended key), <7> (a byte), <60> for "<" itself. Bytes of files and of
// the screen may repeat a bracketed byte: <Space*140>. Plain code, shared by the writer and the
// reader, so every device reads a recording the same way.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "console/key_event.hpp"

// Appends a key's text: never a bare space, so no line of keys ends in a blank that an editor
// might trim.
void AppendKeyText(std::string& out, KeyEvent key);

// Appends bytes as text; spaces inside stay spaces, blanks at the end are bracketed.
void AppendByteText(std::string& out, std::string_view bytes);

// A file's name as the player typed it: the file system has it in UTF-8 where the device types
// in it, so the UTF-8 of code page 437 text gives its code page 437 bytes; any other name is
// its bytes.
std::string TypedName(std::string_view name);

// Appends a file's name as typed (TypedName), so it reads back as code page 437 bytes.
void AppendNameText(std::string& out, std::string_view name);

// Reads a line's keys, appending them to `keys`: empty when all were good, else why not.
std::string ReadKeyText(std::string_view text, std::vector<KeyEvent>& keys);

// Reads text of bytes, appending at most `limit` of them to `bytes`: empty when all were good,
// else why not.
std::string ReadByteText(std::string_view text, std::string& bytes, std::size_t limit);

// A piece of text safe to show in a message: quoted, printable ASCII only (others are "?"), and
// cut short with "..." past 24 characters.
std::string QuotedText(std::string_view text);
