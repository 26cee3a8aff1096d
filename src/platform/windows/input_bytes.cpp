#include "platform/windows/input_bytes.hpp"

#include <array>
#include <mutex>
#include <thread>

struct InputBytes::Shared {
  HANDLE Input = INVALID_HANDLE_VALUE;
  HANDLE Ready = nullptr;  // manual reset: set while Bytes holds something or Ended
  std::mutex Mutex;
  std::vector<std::uint8_t> Bytes;
  bool Ended = false;
};

namespace {

void ReadUntilTheEnd(const std::shared_ptr<InputBytes::Shared>& shared) {
  std::array<std::uint8_t, 4096> buffer{};
  for (;;) {
    DWORD count = 0;
    const BOOL read = ReadFile(shared->Input, buffer.data(), buffer.size(), &count, nullptr);
    const std::scoped_lock lock(shared->Mutex);
    // A pipe whose writer has gone ends as a file does; so does any error.
    if (read == 0 || count == 0) {
      shared->Ended = true;
      SetEvent(shared->Ready);
      return;
    }
    shared->Bytes.insert(shared->Bytes.end(), buffer.begin(), buffer.begin() + count);
    SetEvent(shared->Ready);
  }
}

}  // namespace

InputBytes::InputBytes(HANDLE input) : shared_(std::make_shared<Shared>()) {
  shared_->Input = input;
  shared_->Ready = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  // Left to run at the end: the process's end stops it wherever its read stands.
  std::thread([shared = shared_] { ReadUntilTheEnd(shared); }).detach();
}

InputBytes::~InputBytes() = default;

HANDLE InputBytes::Ready() const {
  return shared_->Ready;
}

bool InputBytes::Take(std::vector<std::uint8_t>& bytes) {
  const std::scoped_lock lock(shared_->Mutex);
  bytes.insert(bytes.end(), shared_->Bytes.begin(), shared_->Bytes.end());
  shared_->Bytes.clear();
  if (!shared_->Ended) ResetEvent(shared_->Ready);
  return shared_->Ended;
}
