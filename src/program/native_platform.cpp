#include "program/native_platform.hpp"

#include <cstdio>
#include <cstdlib>
#include <utility>

#include "program/linked_recording.hpp"
#include "program/share_link.hpp"

namespace {

std::string closingSummary;
std::string closingProblems;
std::string closingPlace;  // where the game's recording is, while it can be written

// The length of the UTF-8 sequence at `at` that stands for a character that is no control (no
// C1 control, U+0080 to U+009F); 0 where there is none.
std::size_t PrintableUtf8Length(std::string_view text, std::size_t at) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[at + i]); };
  const unsigned char lead = byte(0);
  std::size_t length = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
  }
  if (length == 0 || at + length > text.size()) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0U) != 0x80U) return 0;
  }
  if (lead == 0xC2 && byte(1) < 0xA0) return 0;  // a C1 control
  // Overlong and surrogate forms, and past U+10FFFF.
  if ((lead == 0xE0 && byte(1) < 0xA0) || (lead == 0xED && byte(1) > 0x9F) ||
      (lead == 0xF0 && byte(1) < 0x90) || (lead == 0xF4 && byte(1) > 0x8F)) {
    return 0;
  }
  return length;
}

}  // namespace

std::string ShownPath(std::string_view path) {
  if (IsShareLink(path)) return "the link";
  std::string shown;
  bool plain = true;
  for (std::size_t at = 0; at < path.size();) {
    const auto byte = static_cast<unsigned char>(path[at]);
    if (byte >= ' ' && byte < 127) {
      ++at;
      continue;
    }
    const std::size_t length = PrintableUtf8Length(path, at);
    if (length == 0) {
      plain = false;
      break;
    }
    at += length;
  }
  if (plain) return std::string(path);
  for (const char c : path) shown += c >= ' ' && c < 127 ? c : '?';
  return shown;
}

void NativePlatform::SayClosingWords() {
  std::fputs(closingSummary.c_str(), stdout);
  std::fflush(stdout);
  std::fputs(closingProblems.c_str(), stderr);
  std::fputs(closingPlace.c_str(), stderr);
  std::fflush(stderr);
  closingSummary.clear();
  closingProblems.clear();
  closingPlace.clear();
}

NativePlatform::NativePlatform(std::string guide) : guide_(std::move(guide)) {
  std::atexit(SayClosingWords);
}

std::string NativePlatform::ProgramName() const {
  return ProgramVersion();
}

std::unique_ptr<FileReading> NativePlatform::OpenRecording(const std::string& path,
                                                           std::string& reason) {
  if (IsShareLink(path)) return OpenShareLink(path, reason);
  return ReadRecording(path, reason);
}

std::unique_ptr<RecordingOutput> NativePlatform::RecordTo(const std::string& path) {
  std::unique_ptr<RecordingOutput> output = WriteRecording(path);
  // One that failed already is told at the end, with why.
  if (output->Failure().empty()) {
    closingPlace = "crisis: the game's recording is in " + ShownPath(path) + "\n";
  }
  return output;
}

std::unique_ptr<RecordingOutput> NativePlatform::KeepGame(const UtcTime& begun,
                                                          std::uint64_t seed) {
  std::string place;
  std::unique_ptr<RecordingOutput> output = WriteKeptGame(begun, seed, place);
  if (output->Failure().empty()) {
    closingPlace = "crisis: the game is kept in " + ShownPath(place) + "\n";
  }
  return output;
}

void NativePlatform::RefuseReplay(const std::string& path, const std::string& problem) {
  std::fprintf(stderr, "crisis: %s cannot be replayed: %s\n", ShownPath(path).c_str(),
               problem.c_str());
}

void NativePlatform::RefuseRecording(const std::string& path, const std::string& problem) {
  std::fprintf(stderr, "crisis: %s cannot take the recording: %s\n", ShownPath(path).c_str(),
               problem.c_str());
}

void NativePlatform::Tell(const ClosingWord& word, bool checked) {
  // A recording that could not be written is in no file to name.
  if (word.What == ClosingWord::Kind::RecordingFailed) closingPlace.clear();
  if (word.What == ClosingWord::Kind::Summary && checked) {
    closingSummary += word.Line + "\n";
  } else if (word.What == ClosingWord::Kind::Summary) {
    // A replay that was watched: its end, once the screen has gone.
    closingProblems += "crisis: the replay is over. " + word.Line + "\n";
  } else {
    closingProblems += "crisis: " + word.Line + "\n";
  }
}
