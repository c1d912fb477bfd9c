/*
 * Tests the small widgets of the customer display on their own, without the page around them.
 * Values that come from plain functions, such as a corner radius or a pulse scale, are compared
 * with no window at all. Tests that build a widget either call testApplication() first or mount
 * the widget through a DisplayFixture, whose harness also drives the time that animations run on.
 */
#include <gtest/gtest.h>

#include <QPushButton>
#include <QtTest/QTest>

#include "features/customer_display/bank_logo.hpp"
#include "features/customer_display/member_join_qr_card.hpp"
#include "features/customer_display/shop_logo.hpp"
#include "features/customer_display/thank_you_badge.hpp"
#include "tests/features/customer_display/display_fixture.hpp"

namespace tamberlo {
namespace {

using namespace std::chrono_literals;
using testing::DisplayFixture;
using testing::pngOf;
using testing::testAssets;

// The lookup takes the whole name as it stands. One space before or after a known name, or a
// lower-case code in place of a name, gives nullopt rather than a near match.
TEST(BankLogoAsset, MatchesNamesExactly) {
  const std::vector<std::pair<std::string, std::optional<std::string>>> cases{
      {"ธนาคารกสิกรไทย", "KBANK"},        {"พร้อมเพย์", "PromptPay"},         {"ธนาคารแลนด์ แอนด์ เฮ้าส์", "LHB"},
      {" ธนาคารกสิกรไทย", std::nullopt},  {"ธนาคารกสิกรไทย ", std::nullopt}, {"kbank", std::nullopt},
      {"ธนาคารเกียรตินาคิน", std::nullopt},
  };
  for (const auto& [name, code] : cases) EXPECT_EQ(bankLogoAsset(name), code) << name;
}

TEST(BankLogo, ShipsATileForEveryCodeAndFallsBackToTheGenericIcon) {
  testing::testApplication();
  for (const char* name : {"ธนาคารกรุงไทย", "ธนาคารกสิกรไทย", "ธนาคารไทยพาณิชย์", "ธนาคารกรุงเทพ", "ธนาคารกรุงศรีอยุธยา",
                           "ธนาคารทหารไทยธนชาต", "ธนาคารออมสิน", "ธนาคารเพื่อการเกษตรและสหกรณ์การเกษตร", "ธนาคารซีไอเอ็มบีไทย",
                           "ธนาคารยูโอบี", "ธนาคารแลนด์ แอนด์ เฮ้าส์", "พร้อมเพย์"}) {
    EXPECT_FALSE(BankLogo(testAssets(), name).showsGenericIcon()) << name;
  }
  EXPECT_TRUE(BankLogo(testAssets(), " พร้อมเพย์").showsGenericIcon());
}

// The three values fit a radius of 22 percent of the size, held between 8 and 16: 44 gives 9.68,
// 96 would give 21.12 and is cut to 16, and 20 would give 4.4 and is raised to 8.
TEST(ShopLogo, RoundsByTheSizeWithinItsBounds) {
  EXPECT_DOUBLE_EQ(ShopLogo::cornerRadius(44), 9.68);
  EXPECT_DOUBLE_EQ(ShopLogo::cornerRadius(96), 16);
  EXPECT_DOUBLE_EQ(ShopLogo::cornerRadius(20), 8);
}

TEST(ShopLogo, ShowsTheBrandMarkWithoutBytes) {
  testing::testApplication();
  ShopLogo none(testAssets(), std::nullopt, 96);
  EXPECT_TRUE(none.showsBrandMark());
  EXPECT_EQ(none.size(), QSize(96, 96));
  // Bytes that are present but are no picture must end in the same brand mark as absent bytes.
  ShopLogo broken(testAssets(), Bytes{1, 2, 3}, 96);
  EXPECT_TRUE(broken.showsBrandMark());
  ShopLogo own(testAssets(), pngOf(Qt::blue), 44);
  EXPECT_TRUE(own.showsShopLogo());
}

// One full pulse takes 1700 ms: up to 1.08 at 850 ms and back to 1.0 at the end, with 1.04 halfway
// up at 425 ms.
TEST(ThankYouBadge, PulsesBetweenFullAndOneHundredEightPercent) {
  EXPECT_DOUBLE_EQ(ThankYouBadge::pulseScale(0ms), 1.0);
  EXPECT_NEAR(ThankYouBadge::pulseScale(850ms), 1.08, 1e-9);
  EXPECT_NEAR(ThankYouBadge::pulseScale(1700ms), 1.0, 1e-9);
  EXPECT_NEAR(ThankYouBadge::pulseScale(425ms), 1.04, 1e-9);
}

TEST(ThankYouBadge, StandsStillForReducedMotion) {
  DisplayFixture display;
  auto* badge = display.harness.mount(new ThankYouBadge(display.harness.scheduler(), display.reducedMotion));
  display.harness.settle();
  EXPECT_TRUE(badge->isPulsing());
  display.harness.advance(850ms);
  // The bound sits a little under the peak of 1.08, so the scale only has to be near the top here.
  EXPECT_GT(badge->scale(), 1.07);
  // No settle or advance follows, so the badge has to react to the holder at once, and go back to
  // exactly 1.0 instead of freezing at the scale it had reached.
  display.reducedMotion.set(true);
  EXPECT_FALSE(badge->isPulsing());
  EXPECT_DOUBLE_EQ(badge->scale(), 1.0);
  display.reducedMotion.set(false);
  EXPECT_TRUE(badge->isPulsing());
  EXPECT_NE(badge->findChild<QWidget*>("thank_you_heart_badge"), nullptr);
  EXPECT_EQ(badge->objectName(), "thank_you_pulse");
}

TEST(ThankYouBadge, StaysStillWhenShownUnderReducedMotion) {
  DisplayFixture display;
  // Set before the badge exists, so this covers the value read at the start, not a later change.
  display.reducedMotion.set(true);
  auto* badge = display.harness.mount(new ThankYouBadge(display.harness.scheduler(), display.reducedMotion));
  display.harness.settle();
  EXPECT_FALSE(badge->isPulsing());
}

TEST(MemberJoinQrCard, CallsCloseOncePerPressAndStaysOpen) {
  DisplayFixture display;
  int closes = 0;
  auto* card = display.harness.mount(new MemberJoinQrCard("https://join.example/1", [&] { ++closes; }));
  display.harness.settle();
  EXPECT_EQ(card->closeButton()->text(), "ปิด QR สมัครสมาชิก");
  // The card only reports the press. It stays visible, so a second press counts again, and taking
  // the card down is left to whoever gave it the callback.
  QTest::mouseClick(card->closeButton(), Qt::LeftButton);
  EXPECT_EQ(closes, 1);
  QTest::mouseClick(card->closeButton(), Qt::LeftButton);
  EXPECT_EQ(closes, 2);
  EXPECT_TRUE(card->isVisible());
  EXPECT_EQ(card->codeLabel()->pixmap().size(), QSize(280, 280));
}

TEST(MemberJoinQrCard, DrawsACodeForAnEmptyLink) {
  testing::testApplication();
  MemberJoinQrCard card("", [] {});
  EXPECT_FALSE(card.codeLabel()->pixmap().isNull());
}

}  // namespace
}  // namespace tamberlo
