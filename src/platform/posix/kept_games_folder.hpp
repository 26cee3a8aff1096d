#pragma once
// The games kept on a POSIX system: in the user's state folder, as the XDG base directories name
// it, each game's recording a file of its own, written as the game is played.

#include <cstdint>
#include <memory>
#include <string>

#include "recording/daily_game.hpp"
#include "recording/recording_writer.hpp"

// $XDG_STATE_HOME/crisis/games, or ~/.local/state/crisis/games where XDG_STATE_HOME is not set
// or not an absolute path; empty, with `reason` set, where HOME names no folder either.
std::string KeptGamesFolder(std::string& reason);

// A new recording in `folder`, named for the game (KeptGameName): the folder, and those above
// it that are missing, made with 0700; the file made anew with 0600, never through a link or
// over a file already there (a name taken gives the game the next one); then the oldest games
// beyond the last KeptGamesLimit removed. `place` gets the file's path. A failure is kept for
// the recording's Failure().
std::unique_ptr<RecordingOutput> OpenKeptGame(const std::string& folder, const UtcTime& begun,
                                              std::uint64_t seed, std::string& place);
