#pragma once
// The game's files in memory, for the game's tests: bytes by name, and files that refuse, fail
// or never end where a test says so, with the reasons in the system's English words. The
// disk's own behaviour (links, rights, FIFOs, limits) is the disk store's tests' business.

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "game/file_store.hpp"

class MemoryFileStore final : public FileStore {
 public:
  // A file and how reading it goes.
  struct File {
    std::string Bytes;
    bool Endless = false;  // its bytes again and again, without an end (never empty then)
    std::size_t ReadableBytes = std::string::npos;  // a read at this offset fails, with:
    std::string ReadFailure = "Input/output error";
    int Interruptions = 0;  // a signal breaks off every fill this many times before it reads
  };

  std::map<std::string, File> Files;
  // Names whose write, or whose open, is refused with the reason given; a refused write leaves
  // the file as it was.
  std::map<std::string, std::string> RefusedWrites;
  std::map<std::string, std::string> RefusedOpens;

  void Put(const std::string& name, std::string bytes) { Files[name] = File{std::move(bytes)}; }
  // The bytes of the file, or "(no such file)" when there is none.
  std::string Bytes(const std::string& name) const {
    const auto file = Files.find(name);
    return file == Files.end() ? "(no such file)" : file->second.Bytes;
  }
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& [name, file] : Files) names.push_back(name);
    return names;
  }
  // Files open for reading now: a reading is closed when its reader lets it go.
  int OpenReadings() const { return *openReadings_; }

  std::string WriteFile(const std::string& name, std::string_view bytes) override {
    if (const auto refused = RefusedWrites.find(name); refused != RefusedWrites.end()) {
      return refused->second;
    }
    Put(name, std::string(bytes));
    return "";
  }

  std::unique_ptr<FileReading> OpenFile(const std::string& name, std::string& reason) override {
    if (const auto refused = RefusedOpens.find(name); refused != RefusedOpens.end()) {
      reason = refused->second;
      return nullptr;
    }
    const auto file = Files.find(name);
    if (file == Files.end()) {
      reason = "No such file or directory";
      return nullptr;
    }
    return std::make_unique<Reading>(file->second, openReadings_);
  }

 private:
  class Reading final : public FileReading {
   public:
    Reading(File file, std::shared_ptr<int> open) : file_(std::move(file)), open_(std::move(open)) {
      ++*open_;
    }
    ~Reading() override { --*open_; }
    Reading(const Reading&) = delete;
    Reading& operator=(const Reading&) = delete;

    std::ptrdiff_t Fill(char* into, std::size_t room) override {
      if (interrupted_ < file_.Interruptions) {
        ++interrupted_;
        return Interrupted;
      }
      interrupted_ = 0;
      if (offset_ >= file_.ReadableBytes) return -1;
      const std::size_t size = file_.Bytes.size();
      std::size_t count = std::min(room, file_.ReadableBytes - offset_);
      if (!file_.Endless) count = std::min(count, size - std::min(size, offset_));
      for (std::size_t done = 0; done < count;) {
        const std::size_t at = (offset_ + done) % size;
        const std::size_t piece = std::min(count - done, size - at);
        std::memcpy(into + done, file_.Bytes.data() + at, piece);
        done += piece;
      }
      offset_ += count;
      return static_cast<std::ptrdiff_t>(count);
    }
    std::string Reason() const override { return file_.ReadFailure; }

   private:
    File file_;  // as it was when opened
    std::shared_ptr<int> open_;
    std::size_t offset_ = 0;
    int interrupted_ = 0;
  };

  std::shared_ptr<int> openReadings_ = std::make_shared<int>(0);
};
