/*
 * Checks Base64 encoding and decoding in the standard and the URL alphabet, with and without
 * padding. Malformed text must give an empty optional, not a partial result.
 */
#include "platform/codec/base64.hpp"

#include <gtest/gtest.h>

namespace tamberlo {
namespace {

// RFC 4648 §10.
const std::pair<const char*, const char*> kRfcVectors[] = {
    {"", ""},
    {"f", "Zg=="},
    {"fo", "Zm8="},
    {"foo", "Zm9v"},
    {"foob", "Zm9vYg=="},
    {"fooba", "Zm9vYmE="},
    {"foobar", "Zm9vYmFy"},
};

TEST(Base64, RfcVectorsWithAndWithoutPadding) {
  for (const auto& [plain, encoded] : kRfcVectors) {
    std::string unpadded = encoded;
    // For the empty text find_last_not_of gives npos, and npos + 1 wraps to 0, so erase(0) is
    // valid there as well.
    unpadded.erase(unpadded.find_last_not_of('=') + 1);
    EXPECT_EQ(base64Encode(plain), encoded);
    EXPECT_EQ(base64Encode(plain, false), unpadded);
    EXPECT_EQ(base64UrlEncode(plain), encoded);  // no 62nd/63rd characters here
    EXPECT_EQ(base64Decode(encoded), bytesOf(plain)) << encoded;
    EXPECT_EQ(base64Decode(unpadded), bytesOf(plain)) << unpadded;
    EXPECT_EQ(base64UrlDecode(unpadded), bytesOf(plain)) << unpadded;
  }
}

TEST(Base64, UrlAlphabetDiffersOnlyInTwoCharacters) {
  // The first three bytes split into the 6-bit groups 62, 63, 62, 63, and 0xfe gives 63 and 32:
  // "+/+/" and "/g==".
  const Bytes bytes = {0xfb, 0xff, 0xbf, 0xfe};
  EXPECT_EQ(base64Encode(bytes), "+/+//g==");
  EXPECT_EQ(base64UrlEncode(bytes), "-_-__g==");
  EXPECT_EQ(base64UrlEncode(bytes, false), "-_-__g");
  EXPECT_EQ(base64UrlDecode("-_-__g"), bytes);
  EXPECT_EQ(base64Decode("+/+//g=="), bytes);
  // Each alphabet refuses the other's characters.
  EXPECT_EQ(base64Decode("-_-__g=="), std::nullopt);
  EXPECT_EQ(base64UrlDecode("+/+//g=="), std::nullopt);
}

TEST(Base64, RoundTripsEveryByteValue) {
  Bytes all;
  for (int i = 0; i < 256; ++i) all.push_back(static_cast<uint8_t>(i));
  // 37 leaves 1 when divided by 3, so the lengths 0, 37 and 74 need no, two and one padding
  // characters.
  for (size_t n = 0; n <= all.size(); n += 37) {
    Bytes part(all.begin(), all.begin() + n);
    EXPECT_EQ(base64Decode(base64Encode(part)), part);
    EXPECT_EQ(base64UrlDecode(base64UrlEncode(part, false)), part);
  }
}

TEST(Base64, RefusesMalformedText) {
  // A lone last symbol carries 6 bits, too few for a byte. Half-complete padding, text after
  // padding and whitespace are refused as well.
  for (const char* bad : {"Z", "Zm9vY", "Zm9v!", "Zm 9v", "Zg=", "Z===", "Zg==Zg==", "=Zg=", "Zm9v\n"}) {
    EXPECT_EQ(base64Decode(bad), std::nullopt) << bad;
  }
}

}  // namespace
}  // namespace tamberlo
