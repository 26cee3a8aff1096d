#include "program/share.hpp"

#include <cstdio>
#include <memory>
#include <string>
#include <utility>

#include "program/deflate.hpp"
#include "program/native_platform.hpp"
#include "program/session.hpp"
#include "program/share_link.hpp"
#include "recording/recording.hpp"

namespace {

// A file's reading that keeps a copy of every byte it gives.
class CopiedReading final : public FileReading {
 public:
  explicit CopiedReading(std::unique_ptr<FileReading> reading) : reading_(std::move(reading)) {}
  std::ptrdiff_t Fill(char* into, std::size_t room) override {
    const std::ptrdiff_t count = reading_->Fill(into, room);
    if (count > 0) copy_.append(into, static_cast<std::size_t>(count));
    return count;
  }
  std::string Reason() const override { return reading_->Reason(); }
  const std::string& Copy() const { return copy_; }

 private:
  std::unique_ptr<FileReading> reading_;
  std::string copy_;
};

// Reads every step of the recording: its problem, or nothing where the file ends well (a
// recording cut off without its end is one too: it replays as far as it goes).
std::string ProblemOfSteps(RecordingReader& reader) {
  for (;;) {
    const RecordingStep::Kind kind = reader.Take().What;
    if (kind == RecordingStep::Kind::Broken) return reader.Problem();
    if (kind == RecordingStep::Kind::Finished) return {};
  }
}

int Refuse(const std::string& path, const std::string& problem) {
  std::fprintf(stderr, "crisis: %s cannot be shared: %s\n", ShownPath(path).c_str(),
               problem.c_str());
  return 1;
}

}  // namespace

int PrintShareLink(const Options& options, Platform& platform) {
  std::string reason;
  std::unique_ptr<FileReading> file = platform.OpenRecording(options.Share, reason);
  std::unique_ptr<CopiedReading> copying =
      file ? std::make_unique<CopiedReading>(std::move(file)) : nullptr;
  const CopiedReading* copy = copying.get();
  std::string problem;
  OpenedRecording opened = ReadRecordingHeader(
      std::move(copying), reason, [] {}, problem);
  if (opened.Reader) problem = ProblemOfSteps(*opened.Reader);
  if (!problem.empty()) return Refuse(options.Share, problem);
  const std::string deflated = RawDeflate(copy->Copy());
  if (deflated.empty()) return Refuse(options.Share, "there was no memory to compress it");
  const std::string link = ShareLink(options.Page, deflated);
  if (link.size() > ShareLinkLimit) {
    return Refuse(options.Share, "its link would be " + std::to_string(link.size()) +
                                     " characters long, and a link holds at most " +
                                     std::to_string(ShareLinkLimit) + " (256 KiB)");
  }
  std::fputs(link.c_str(), stdout);
  std::fputc('\n', stdout);
  if (std::fflush(stdout) == 0 && std::ferror(stdout) == 0) return 0;
  std::perror("crisis");
  return 1;
}
