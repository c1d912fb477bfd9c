#include "platform/codec/utf8.hpp"

#include <gtest/gtest.h>

namespace tamberlo {
namespace {

struct Utf8Case {
  const char* name;
  std::string bytes;
  std::u32string chars;
};

TEST(Utf8Test, DecodesAndBrokenBytesReadAsReplacement) {
  const Utf8Case cases[] = {
      {"ascii", "A1", U"A1"},
      {"thai", "ร้าน", U"\u0E23\u0E49\u0E32\u0E19"},
      {"four bytes", "\xF0\x9F\x98\x80", U"\U0001F600"},
      {"cut sequence", "\xE0\xB8", U"\uFFFD\uFFFD"},
      {"stray continuation",
       "a\x80"
       "b",
       U"a\uFFFDb"},
      {"overlong", "\xC0\xAF", U"\uFFFD\uFFFD"},
      {"surrogate", "\xED\xA0\x80", U"\uFFFD\uFFFD\uFFFD"},
  };
  for (const auto& c : cases) EXPECT_EQ(decodeUtf8(c.bytes), c.chars) << c.name;
}

TEST(Utf8Test, EncodeRoundTrips) {
  const std::string text = "ราคา 50฿ \U0001F600 ok";
  EXPECT_EQ(encodeUtf8(decodeUtf8(text)), text);
}

}  // namespace
}  // namespace tamberlo
