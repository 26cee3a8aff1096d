// A shared game's link: base64url as RFC 4648 writes it, without padding, read back only where
// it is base64url; what counts as a link; and a link's bounds.

#include "program/share_link.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(ShareLink, Base64UrlIsRfc4648sWithoutPadding) {
  const struct {
    std::string Bytes;
    std::string Text;
  } cases[] = {
      // The RFC's own test vectors, without their "=".
      {"", ""},
      {"f", "Zg"},
      {"fo", "Zm8"},
      {"foo", "Zm9v"},
      {"foob", "Zm9vYg"},
      {"fooba", "Zm9vYmE"},
      {"foobar", "Zm9vYmFy"},
      // Where base64url differs from base64: "-" and "_" for "+" and "/".
      {"\xfb\xff", "-_8"},
      {"\xff\xff\xff", "____"},
      {"\xf8\x3e", "-D4"},
      {std::string("\0\0\0", 3), "AAAA"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Text);
    EXPECT_EQ(Base64Url(c.Bytes), c.Text);
    EXPECT_EQ(FromBase64Url(c.Text), c.Bytes);
  }
}

TEST(ShareLink, EveryByteAndEveryLengthComesBack) {
  std::string bytes;
  for (int i = 0; i < 300; ++i) {
    bytes.push_back(static_cast<char>((i * 37 + 11) & 255));
    const std::string text = Base64Url(bytes);
    ASSERT_EQ(text.size(), (bytes.size() * 4 + 2) / 3);
    ASSERT_EQ(FromBase64Url(text), bytes) << bytes.size();
  }
}

TEST(ShareLink, TextThatIsNoBase64UrlIsRefused) {
  for (const char* text : {"Zg==", "Zm9v+A", "Zm9v/A", "Zm 9v", "Z", "Zm9vY", "Zm9v\n", "é"}) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(FromBase64Url(text).has_value());
  }
}

TEST(ShareLink, ALinkIsAnAddressWithTheRecordingsMark) {
  const struct {
    std::string Text;
    bool Link;
  } cases[] = {
      {"https://example.org/crisis/#r=AAAA", true},
      {"http://127.0.0.1:8000/#r=AAAA", true},
      {"file:///home/anna/crisis.html#r=AAAA", true},
      {"web+crisis://x#r=", true},
      {"game.crec", false},
      {"games/2027#r=x.crec", false},    // a file's name with the mark in it
      {"C:\\games\\a#r=b.crec", false},  // a Windows path
      {"https://example.org/crisis/", false},
      {"://x#r=AAAA", false},
      {"1http://x#r=AAAA", false},
      {"ht tp://x#r=AAAA", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Text);
    EXPECT_EQ(IsShareLink(c.Text), c.Link);
  }
}

TEST(ShareLink, ALinksBytesComeFromItsFragmentWithinItsBound) {
  const std::string page = "https://example.org/crisis/";
  const std::string bytes = "\x01\x02 any bytes \xff";
  const std::string link = ShareLink(page, bytes);
  EXPECT_EQ(link, page + "#r=" + Base64Url(bytes));
  std::string problem;
  EXPECT_EQ(LinkedBytes(link, problem), bytes);
  EXPECT_EQ(problem, "");

  const struct {
    std::string Link;
    std::string Problem;
  } refused[] = {
      {page + "#r=" + std::string(ShareLinkLimit, 'A'),
       "the link is " + std::to_string(page.size() + 3 + ShareLinkLimit) +
           " characters long; a link holds at most 262144 (256 KiB)"},
      {page + "#r=",
       "the link's recording (after \"#r=\") is not base64url: it holds a character "
       "other than A-Z, a-z, 0-9, - and _, or is cut short"},
      {page + "#r=AAAA&x",
       "the link's recording (after \"#r=\") is not base64url: it holds a "
       "character other than A-Z, a-z, 0-9, - and _, or is cut short"},
      {page, "the link carries no recording: it has no \"#r=\""},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.Link.substr(0, 80));
    problem.clear();
    EXPECT_FALSE(LinkedBytes(c.Link, problem).has_value());
    EXPECT_EQ(problem, c.Problem);
  }
  // At the bound exactly, a link is read.
  const std::string longest = page + "#r=" + std::string(ShareLinkLimit - page.size() - 3, 'A');
  EXPECT_TRUE(LinkedBytes(longest, problem).has_value());
}

}  // namespace
