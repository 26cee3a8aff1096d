#pragma once
// Sharing a game from the native programs: the link for a recording (crisis --share FILE),
// through zlib's raw deflate, as the page writes the same links with the browser's own.

#include "program/options.hpp"
#include "program/platform.hpp"

// Prints the link for the recording options.Share names (a file, or a link), for the page at
// options.Page, on standard output; the exit status. The recording is read whole and checked
// line by line first: one that is none, or whose link would be longer than ShareLinkLimit, is
// refused on standard error with status 1.
int PrintShareLink(const Options& options, Platform& platform);
