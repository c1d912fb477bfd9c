#include "platform/codec/hex.hpp"

#include <gtest/gtest.h>

namespace tamberlo {
namespace {

TEST(Hex, EncodesLowerAndDecodesEitherCase) {
  const Bytes bytes = {0x00, 0x0f, 0xa5, 0xff};
  EXPECT_EQ(hexEncode(bytes), "000fa5ff");
  EXPECT_EQ(hexDecode("000fa5ff"), bytes);
  EXPECT_EQ(hexDecode("000FA5FF"), bytes);
  EXPECT_EQ(hexDecode(""), Bytes{});
  for (const char* bad : {"0", "abc", "0g", "zz", " 0"}) EXPECT_EQ(hexDecode(bad), std::nullopt) << bad;
}

}  // namespace
}  // namespace tamberlo
