#pragma once
// Sharing a game from the native programs: the link for a recording (crisis --share FILE), and
// a link read back as the recording it carries (crisis --replay LINK), through zlib's raw
// deflate, as the page reads and writes the same links with the browser's own.

#include <memory>
#include <string>

#include "game/file_store.hpp"
#include "program/options.hpp"
#include "program/platform.hpp"

// Prints the link for the recording options.Share names (a file, or a link), for the page at
// options.Page, on standard output; the exit status. The recording is read whole and checked
// line by line first: one that is none, or whose link would be longer than ShareLinkLimit, is
// refused on standard error with status 1.
int PrintShareLink(const Options& options, Platform& platform);

// The recording a link carries, to be read as a file is: null, with `reason` set, where the
// link is too long or carries no deflated recording of at most RecordingLimit bytes.
std::unique_ptr<FileReading> OpenShareLink(const std::string& link, std::string& reason);
