#include "platform/browser/browser_files.hpp"

#include <emscripten.h>

#include <cerrno>
#include <cstring>

#include "platform/browser/page_contract.hpp"

// The page's side; `Module.page` is the page object that started this run (page_contract.hpp),
// which answers with a SaveAnswer.
// clang-format off

// Resolves once the storage holds the file, with the page's answer.
EM_ASYNC_JS(int, crisis_write_save, (const char* name, const char* bytes, int length), {
  return await Module.page.writeSave(UTF8ToString(name), HEAPU8.slice(bytes, bytes + length));
});

// Resolves with a number for the file's bytes, which the page holds until it is closed, or
// with minus the page's answer when it has no bytes to give.
EM_ASYNC_JS(int, crisis_open_save, (const char* name), {
  const answer = await Module.page.readSave(UTF8ToString(name));
  if (!answer.bytes) return -answer.code;
  Module.openSaves = Module.openSaves || new Map();
  const number = (Module.lastSave || 0) + 1;
  Module.lastSave = number;
  Module.openSaves.set(number, answer.bytes);
  return number;
});

// Copies at most `room` bytes from `at` into the game's memory: how many.
EM_JS(int, crisis_fill_from_save, (int number, char* into, int room, double at), {
  const bytes = Module.openSaves.get(number).subarray(at, at + room);
  HEAPU8.set(bytes, into);
  return bytes.length;
});

EM_JS(void, crisis_close_save, (int number), { Module.openSaves.delete(number); });

// clang-format on

namespace {

// The page's answer in the system's words, as the game shows any save's or load's reason.
std::string Reason(int answer) {
  switch (static_cast<SaveAnswer>(answer)) {
    case SaveAnswer::NoSuchFile:
      return std::strerror(ENOENT);
    case SaveAnswer::NoSpace:
      return std::strerror(ENOSPC);
    default:
      return std::strerror(EIO);
  }
}

// A file the page holds; read in pieces, so even a large one is never copied whole into the
// game's memory.
class SaveReading final : public FileReading {
 public:
  explicit SaveReading(int number) : number_(number) {}
  ~SaveReading() override { crisis_close_save(number_); }
  SaveReading(const SaveReading&) = delete;
  SaveReading& operator=(const SaveReading&) = delete;

  std::ptrdiff_t Fill(char* into, std::size_t room) override {
    const int count = crisis_fill_from_save(number_, into, static_cast<int>(room), read_);
    read_ += count;
    return count;
  }
  // Reading bytes the page holds never fails.
  std::string Reason() const override {
    return ::Reason(static_cast<int>(SaveAnswer::StorageFailed));
  }

 private:
  int number_;
  double read_ = 0;
};

}  // namespace

std::string BrowserFileStore::WriteFile(const std::string& name, std::string_view bytes) {
  const int answer = crisis_write_save(name.c_str(), bytes.data(), static_cast<int>(bytes.size()));
  return answer == static_cast<int>(SaveAnswer::Saved) ? std::string() : Reason(answer);
}

std::unique_ptr<FileReading> BrowserFileStore::OpenFile(const std::string& name,
                                                        std::string& reason) {
  const int number = crisis_open_save(name.c_str());
  if (number < 0) {
    reason = Reason(-number);
    return nullptr;
  }
  return std::make_unique<SaveReading>(number);
}
