#pragma once
// The games kept on Windows: in the user's local application data (%LOCALAPPDATA%\crisis\games),
// each game's recording a file of its own, written as the game is played.

#include <cstdint>
#include <memory>
#include <string>

#include "recording/daily_game.hpp"
#include "recording/recording_writer.hpp"

// %LOCALAPPDATA%\crisis\games (UTF-8); empty, with `reason` set, where LOCALAPPDATA is not set.
std::string KeptGamesFolder(std::string& reason);

// A new recording in `folder`, named for the game (KeptGameName): the folder, and crisis above
// it, made where missing; the file made anew, never through a link or over a file already there
// (a name taken gives the game the next one); then the oldest games beyond the last
// KeptGamesLimit removed. `place` gets the file's path. A failure is kept for the recording's
// Failure().
std::unique_ptr<RecordingOutput> OpenKeptGame(const std::string& folder, const UtcTime& begun,
                                              std::uint64_t seed, std::string& place);
