#include "platform/windows/input_bytes.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Waits for the bytes to be ready and takes them; ended tells whether the input ended.
std::string TakeWhenReady(InputBytes& input, bool& ended) {
  EXPECT_EQ(WaitForSingleObject(input.Ready(), 10000), WAIT_OBJECT_0);
  std::vector<std::uint8_t> bytes;
  ended = input.Take(bytes);
  return {bytes.begin(), bytes.end()};
}

TEST(InputBytes, APipesBytesComeRawAndItsEndAfterThem) {
  HANDLE readEnd = nullptr;
  HANDLE writeEnd = nullptr;
  ASSERT_TRUE(CreatePipe(&readEnd, &writeEnd, nullptr, 0));
  InputBytes input(readEnd);
  // Bytes the C runtime's text mode would change: a carriage return, and 26 which would end it.
  const std::string sent = std::string("a\r\n\x1a") + '\0' + "z";
  DWORD written = 0;
  ASSERT_TRUE(WriteFile(writeEnd, sent.data(), static_cast<DWORD>(sent.size()), &written, nullptr));
  std::string got;
  bool ended = false;
  while (got.size() < sent.size() && !ended) got += TakeWhenReady(input, ended);
  EXPECT_EQ(got, sent);
  EXPECT_FALSE(ended);
  EXPECT_EQ(WaitForSingleObject(input.Ready(), 0), static_cast<DWORD>(WAIT_TIMEOUT))
      << "nothing waits once taken";
  CloseHandle(writeEnd);
  EXPECT_EQ(TakeWhenReady(input, ended), "");
  EXPECT_TRUE(ended);
}

}  // namespace
