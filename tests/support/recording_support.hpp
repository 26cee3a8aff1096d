#pragma once
// Recordings in memory for tests: a file read from a string in pieces of a chosen size, and a
// recording written to a string.

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>

#include "game/file_store.hpp"
#include "recording/recording_writer.hpp"

// The bytes of a string, `piece` at a time; every `interruptEvery`-th fill is broken off by a
// signal first, when given.
class StringReading final : public FileReading {
 public:
  explicit StringReading(std::string bytes, std::size_t piece = 4096, int interruptEvery = 0)
      : bytes_(std::move(bytes)), piece_(piece), interruptEvery_(interruptEvery) {}

  std::ptrdiff_t Fill(char* into, std::size_t room) override {
    ++fills_;
    if (interruptEvery_ > 0 && fills_ % interruptEvery_ == 0) return Interrupted;
    const std::size_t count = std::min({room, piece_, bytes_.size() - next_});
    std::memcpy(into, bytes_.data() + next_, count);
    next_ += count;
    return static_cast<std::ptrdiff_t>(count);
  }
  std::string Reason() const override { return "Input/output error"; }
  std::size_t BytesGiven() const { return next_; }

 private:
  std::string bytes_;
  std::size_t piece_;
  int interruptEvery_;
  int fills_ = 0;
  std::size_t next_ = 0;
};

// A recording kept in a string; it may fail once it holds `room` bytes.
class StringOutput final : public RecordingOutput {
 public:
  explicit StringOutput(std::size_t room = std::string::npos) : room_(room) {}
  void Write(std::string_view text) override {
    if (!failure_.empty()) return;
    if (text.size() > room_ - std::min(room_, text_.size())) {
      failure_ = "No space left on device";
      return;
    }
    text_ += text;
  }
  std::string Failure() const override { return failure_; }
  const std::string& Text() const { return text_; }

 private:
  std::size_t room_;
  std::string text_;
  std::string failure_;
};
