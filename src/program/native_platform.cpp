#include "program/native_platform.hpp"

#include <cstdio>
#include <cstdlib>

namespace {

std::string closingSummary;
std::string closingProblems;

void SayClosingWords() {
  std::fputs(closingSummary.c_str(), stdout);
  std::fflush(stdout);
  std::fputs(closingProblems.c_str(), stderr);
}

}  // namespace

NativePlatform::NativePlatform() {
  std::atexit(SayClosingWords);
}

std::string NativePlatform::ProgramName() const {
  return ProgramVersion();
}

void NativePlatform::RefuseReplay(const std::string& path, const std::string& problem) {
  std::fprintf(stderr, "crisis: %s cannot be replayed: %s\n", path.c_str(), problem.c_str());
}

void NativePlatform::Tell(const ClosingWord& word, bool checked) {
  if (word.What == ClosingWord::Kind::Problem) {
    closingProblems += "crisis: " + word.Line + "\n";
  } else if (checked) {
    closingSummary += word.Line + "\n";
  }
}
