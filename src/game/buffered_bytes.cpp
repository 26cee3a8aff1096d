#include "game/buffered_bytes.hpp"

#include <utility>

ByteFill FillFrom(FileReading& file, std::function<void()> betweenReads) {
  return [&file, betweenReads = std::move(betweenReads)](char* into, std::size_t room) {
    for (;;) {
      betweenReads();
      const std::ptrdiff_t count = file.Fill(into, room);
      if (count != FileReading::Interrupted) return count;
    }
  };
}

BufferedBytes::BufferedBytes(ByteFill fill)
    : fill_(std::move(fill)), buffer_(new char[BufferSize]) {}

std::string_view BufferedBytes::Ahead() {
  if (next_ == filled_ && !ended_) {
    const std::ptrdiff_t count = fill_(buffer_.get(), BufferSize);
    if (count <= 0) {
      failed_ = count < 0;
      ended_ = true;
    } else {
      next_ = 0;
      filled_ = static_cast<std::size_t>(count);
    }
  }
  if (ended_) return {};
  return {buffer_.get() + next_, filled_ - next_};
}
