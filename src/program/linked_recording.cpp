#include "program/linked_recording.hpp"

#include <algorithm>
#include <cstring>
#include <optional>
#include <utility>

#include "program/deflate.hpp"
#include "program/share_link.hpp"
#include "recording/recording.hpp"

namespace {

// Bytes in memory, read as a file.
class BytesReading final : public FileReading {
 public:
  explicit BytesReading(std::string bytes) : bytes_(std::move(bytes)) {}
  std::ptrdiff_t Fill(char* into, std::size_t room) override {
    const std::size_t count = std::min(room, bytes_.size() - next_);
    std::memcpy(into, bytes_.data() + next_, count);
    next_ += count;
    return static_cast<std::ptrdiff_t>(count);
  }
  std::string Reason() const override { return {}; }

 private:
  std::string bytes_;
  std::size_t next_ = 0;
};

}  // namespace

std::unique_ptr<FileReading> OpenShareLink(const std::string& link, std::string& reason) {
  const std::optional<std::string> deflated = LinkedBytes(link, reason);
  if (!deflated) return nullptr;
  std::string problem;
  std::optional<std::string> bytes = RawInflate(*deflated, RecordingLimit, problem);
  if (!bytes) {
    reason = "the link's recording is damaged: " + problem;
    return nullptr;
  }
  return std::make_unique<BytesReading>(std::move(*bytes));
}
