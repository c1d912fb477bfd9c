/*
 * Checks when a keyboard status yields a help text, and that the platform calls answer with an
 * empty status and false where the tests run.
 */
#include "services/bridge/android_keyboard.hpp"

#include <gtest/gtest.h>

namespace tamberlo {
namespace {

TEST(AndroidKeyboardTest, HelpNamesWhatIsMissing) {
  // An unset reading does not count as false: with the second field false the third row gives
  // help, and with it unset the fourth gives none.
  const std::optional<bool> none;
  const struct {
    AndroidKeyboardStatus status;
    std::optional<std::string> help;
  } cases[] = {
      {{none, none, none, none}, std::nullopt},
      {{none, none, false, none}, "เครื่องยังไม่ได้เปิดใช้คีย์บอร์ดสำหรับพิมพ์"},
      {{true, false, true, none}, "เครื่องสแกนถูกนับเป็นแป้นพิมพ์ภายนอก · เปิด “แสดงแป้นพิมพ์เสมือน” เพื่อพิมพ์ชื่อ"},
      {{true, none, true, none}, std::nullopt},
      {{true, false, false, true}, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(c.status.help(), c.help);
}

TEST(AndroidKeyboardTest, ThisPlatformReportsNothingAndOpensNothing) {
  EXPECT_EQ(AndroidKeyboard::status().get(), AndroidKeyboardStatus{});
  EXPECT_FALSE(AndroidKeyboard::openSettings(true).get());
}

}  // namespace
}  // namespace tamberlo
