#pragma once
// The native programs' closing words: kept as the run goes, and said once the device has given
// the terminal back.

#include "recording/closing_word.hpp"

// Keeps the word: a summary only where `printSummary` (a checked replay), every problem.
void KeepClosingWord(const ClosingWord& word, bool printSummary);
// Says what was kept: the summary on standard output, each problem on standard error after
// "crisis: ". The programs register it with std::atexit before the device opens, so it runs
// once the device has given the terminal back.
void SayClosingWords();
