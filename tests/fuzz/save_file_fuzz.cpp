// libFuzzer target for the saved-game reader: any bytes at all must read without a crash, a hang
// or a read out of bounds, the same in pieces of any size, and a campaign read back must survive
// being written and read again.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "savegame/save_format.hpp"

namespace {

constexpr std::size_t kNoFailure = static_cast<std::size_t>(-1);

// Hands out `bytes` at most `chunk` at a time; fails once `failAt` bytes are out. The
// reader takes at most `limit` bytes.
ReadOutcome ReadInChunks(std::string_view bytes, std::size_t chunk, std::size_t failAt,
                         std::size_t limit = SavedDataLimit) {
  std::size_t next = 0;
  const ByteFill fill = [&](char* into, std::size_t room) -> std::ptrdiff_t {
    if (next >= failAt) return -1;
    const std::size_t count = std::min({room, chunk, bytes.size() - next, failAt - next});
    std::memcpy(into, bytes.data() + next, count);
    next += count;
    return static_cast<std::ptrdiff_t>(count);
  };
  return ReadSaveBytes(fill, limit);
}

void Require(bool held) {
  if (!held) std::abort();
}

bool Same(const ReadOutcome& a, const ReadOutcome& b) {
  return a.What == b.What && a.Line == b.Line && a.Campaign == b.Campaign;
}

bool IsGoodText(const std::string& text) {
  return text.size() <= 255 && text.find('\r') == std::string::npos &&
         text.find('\x1A') == std::string::npos;
}

bool HasLineFeed(const SavedCampaign& c) {
  return (c.FirstName + c.ShipName + c.Code).find('\n') != std::string::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const ReadOutcome whole = ReadInChunks(bytes, bytes.size() + 1, kNoFailure);
  for (const std::size_t chunk : {1U, 3U, 64U}) {
    Require(Same(ReadInChunks(bytes, chunk, kNoFailure), whole));
  }

  const SavedCampaign& c = whole.Campaign;
  Require(IsGoodText(c.FirstName) && IsGoodText(c.ShipName) && IsGoodText(c.Code));
  switch (whole.What) {
    case ReadOutcome::Result::Loaded:
      if (!HasLineFeed(c)) {
        const std::string written = SaveFileText(c);
        const ReadOutcome again = ReadInChunks(written, written.size(), kNoFailure);
        Require(again.What == ReadOutcome::Result::Loaded && again.Campaign == c);
      }
      break;
    case ReadOutcome::Result::NotANumber: {
      const auto lines = 1 + std::count(bytes.begin(), bytes.end(), '\r');
      Require(whole.Line >= 3 && whole.Line <= lines && c == SavedCampaign{});
      break;
    }
    case ReadOutcome::Result::Unreadable:
    case ReadOutcome::Result::TooLarge:
      Require(false);
      break;
  }

  // A limit either is not reached or refuses the whole file.
  for (const std::size_t limit : {size / 2, size / 5}) {
    const ReadOutcome limited = ReadInChunks(bytes, 5, kNoFailure, limit);
    Require(Same(limited, whole) ||
            (limited.What == ReadOutcome::Result::TooLarge && limited.Campaign == SavedCampaign{}));
  }

  // A read that fails halfway either was not needed or makes the whole file unreadable.
  const ReadOutcome failed = ReadInChunks(bytes, 7, size / 2);
  Require(Same(failed, whole) ||
          (failed.What == ReadOutcome::Result::Unreadable && failed.Campaign == SavedCampaign{}));
  return 0;
}
