// Raw deflate through zlib: what is deflated inflates to the same bytes, as the page's
// DecompressionStream("deflate-raw") reads it (a stream another deflater made inflates too), and
// a stream that is damaged, cut short, followed by more, or larger than its bound is refused.

#include "program/deflate.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string Recordingish() {
  std::string text = "crisis-recording 1\nprogram crisis 1.0.0\nseed 20270104\n";
  for (int turn = 1; turn <= 200; ++turn) {
    text += "keys a<Space>fff\nturn " + std::to_string(turn) + " level 0 score " +
            std::to_string(turn * 7) + " state 0000abcd\n";
  }
  return text;
}

TEST(Deflate, WhatIsDeflatedInflatesToTheSameBytes) {
  std::string every;
  for (int i = 0; i < 256; ++i) every.push_back(static_cast<char>(i));
  for (const std::string& bytes : {std::string(), std::string("a"), every, Recordingish()}) {
    SCOPED_TRACE(bytes.size());
    const std::string deflated = RawDeflate(bytes);
    ASSERT_FALSE(deflated.empty());
    std::string problem;
    EXPECT_EQ(RawInflate(deflated, bytes.size(), problem), bytes);
    EXPECT_EQ(problem, "");
  }
  EXPECT_LT(RawDeflate(Recordingish()).size(), Recordingish().size() / 10);
}

TEST(Deflate, AStreamOfAnotherDeflaterInflates) {
  // Python's zlib.compressobj(6, zlib.DEFLATED, -15) of "crisis crisis crisis\n": a raw stream
  // with no zlib header, which the browser's CompressionStream("deflate-raw") also writes.
  const std::string deflated("\x4b\x2e\xca\x2c\xce\x2c\x56\x48\x46\xa6\xb8\x00", 12);
  std::string problem;
  EXPECT_EQ(RawInflate(deflated, 100, problem), "crisis crisis crisis\n");
}

TEST(Deflate, ADamagedCutShortLongOrOverlongStreamIsRefused) {
  const std::string bytes = Recordingish();
  const std::string deflated = RawDeflate(bytes);
  std::string damaged = deflated;
  damaged[0] = '\xff';  // a block type that does not exist
  std::string zeros(std::size_t{10} << 20, '\0');
  const struct {
    std::string Name;
    std::string Stream;
    std::size_t Limit;
    std::string Problem;
  } cases[] = {
      {"damaged", damaged, bytes.size(), "it is no deflate stream"},
      {"cut short", deflated.substr(0, deflated.size() / 2), bytes.size(),
       "its deflate stream is cut short"},
      {"empty", "", bytes.size(), "its deflate stream is cut short"},
      {"followed by more", deflated + "x", bytes.size(),
       "bytes follow the end of its deflate stream"},
      {"one byte over its bound", deflated, bytes.size() - 1,
       "it inflates to more than " + std::to_string(bytes.size() - 1) + " bytes"},
      // 10 MiB of zeros in some 10 KB: refused once the bound is passed, never held whole.
      {"a bomb", RawDeflate(zeros), std::size_t{1} << 20, "it inflates to more than 1048576 bytes"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    std::string problem;
    EXPECT_FALSE(RawInflate(c.Stream, c.Limit, problem).has_value());
    EXPECT_EQ(problem, c.Problem);
  }
}

}  // namespace
