#include "program/closing_words.hpp"

#include <cstdio>
#include <string>

namespace {
std::string closingSummary;
std::string closingProblems;
}  // namespace

void KeepClosingWord(const ClosingWord& word, bool printSummary) {
  if (word.What == ClosingWord::Kind::Problem) {
    closingProblems += "crisis: " + word.Line + "\n";
  } else if (printSummary) {
    closingSummary += word.Line + "\n";
  }
}

void SayClosingWords() {
  std::fputs(closingSummary.c_str(), stdout);
  std::fflush(stdout);
  std::fputs(closingProblems.c_str(), stderr);
}
