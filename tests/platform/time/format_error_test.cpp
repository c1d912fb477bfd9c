#include "platform/time/format_error.hpp"

#include <gtest/gtest.h>

namespace tamberlo {
namespace {

// Logs keep the kind in front; a screen shows the message alone.
TEST(FormatErrorTest, MessageIsBareWhileWhatKeepsTheKind) {
  const FormatError error("ยอดชำระไม่ถูกต้อง");
  EXPECT_STREQ(error.what(), "FormatException: ยอดชำระไม่ถูกต้อง");
  EXPECT_EQ(error.message(), "ยอดชำระไม่ถูกต้อง");
}

}  // namespace
}  // namespace tamberlo
