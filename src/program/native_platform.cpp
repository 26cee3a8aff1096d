#include "program/native_platform.hpp"

#include <cstdio>
#include <cstdlib>
#include <utility>

namespace {

std::string closingSummary;
std::string closingProblems;

}  // namespace

void NativePlatform::SayClosingWords() {
  std::fputs(closingSummary.c_str(), stdout);
  std::fflush(stdout);
  std::fputs(closingProblems.c_str(), stderr);
  std::fflush(stderr);
  closingSummary.clear();
  closingProblems.clear();
}

NativePlatform::NativePlatform(std::string guide) : guide_(std::move(guide)) {
  std::atexit(SayClosingWords);
}

std::string NativePlatform::ProgramName() const {
  return ProgramVersion();
}

void NativePlatform::RefuseReplay(const std::string& path, const std::string& problem) {
  std::fprintf(stderr, "crisis: %s cannot be replayed: %s\n", path.c_str(), problem.c_str());
}

void NativePlatform::RefuseRecording(const std::string& path, const std::string& problem) {
  std::fprintf(stderr, "crisis: %s cannot take the recording: %s\n", path.c_str(), problem.c_str());
}

void NativePlatform::Tell(const ClosingWord& word, bool checked) {
  if (word.What == ClosingWord::Kind::Summary && checked) {
    closingSummary += word.Line + "\n";
  } else if (word.What == ClosingWord::Kind::Summary) {
    // A replay that was watched: its end, once the screen has gone.
    closingProblems += "crisis: the replay is over. " + word.Line + "\n";
  } else {
    closingProblems += "crisis: " + word.Line + "\n";
  }
}
