#pragma once
// The games kept without asking for a recording (--keep, CRISIS_KEEP_GAMES=1): each game's
// recording a file of the games folder, named by the time the game began in UTC and its seed,
// so that the names sort as the games were played; the last KeptGamesLimit are kept, the oldest
// removed first. The systems make the folder and the files; the names are made here alike.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "recording/daily_game.hpp"

inline constexpr std::size_t KeptGamesLimit = 100;

// "2027-01-04T12-00-05Z-20270104.crec"; from the second attempt on, where the name is taken
// (two games begun in the same second with the same seed), "...-20270104-2.crec" and so on.
std::string KeptGameName(const UtcTime& begun, std::uint64_t seed, int attempt = 1);

// Whether a folder's entry is named as a kept game is.
bool IsKeptGameName(std::string_view name);

// Of the kept games' names in the folder, those to remove, oldest first, so that the limit's
// newest are left; `kept` (the game just begun) is never one of them, whatever its time.
std::vector<std::string> KeptGamesBeyond(std::vector<std::string> names, std::string_view kept,
                                         std::size_t limit = KeptGamesLimit);
