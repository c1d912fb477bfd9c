/*
 * Checks which picture the shop logo shows as the session and settings change, and how shop codes
 * are brought to one form for comparison. The fixture keeps both states in holders, and source()
 * joins them into what a logo is built from. After that, a set() on either holder is enough to
 * change what shows() reports. The home logo, which can be tapped, is checked in a mounted window.
 */
#include "ui/images/shop_header_logo.hpp"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>

#include "tests/support/widget_harness.hpp"
#include "ui/images/shop_home_logo.hpp"

namespace tamberlo {
namespace {

using testing::WidgetHarness;

// Stand-ins with the fields the logo reads.
struct SessionStandIn {
  std::string storeId;
  bool operator==(const SessionStandIn&) const = default;
};
struct SettingsStandIn {
  std::string storeId;
  std::optional<std::vector<std::uint8_t>> logoBytes;
  bool operator==(const SettingsStandIn&) const = default;
};

// Encodes a real PNG, because the logo tells a picture it can decode from broken bytes.
std::vector<std::uint8_t> pngLogo() {
  QImage image(40, 40, QImage::Format_RGB32);
  image.fill(Qt::darkGreen);
  QByteArray out;
  QBuffer buffer(&out);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return std::vector<std::uint8_t>(out.begin(), out.end());
}

class ShopHeaderLogoTest : public ::testing::Test {
 protected:
  // Qt needs its application object before a widget is constructed, and tests here build a logo
  // without a harness.
  ShopHeaderLogoTest() { testing::testApplication(); }
  ShopLogoSource source() { return shopLogoSource(session, settings); }

  // As fixture members the holders outlive the logos, which are locals of the test bodies.
  StateHolder<std::optional<SessionStandIn>> session;
  StateHolder<SettingsStandIn> settings{SettingsStandIn{"66812345678", pngLogo()}};
};

TEST_F(ShopHeaderLogoTest, ShowsTheLogoOnlyForTheSignedInShop) {
  session.set(SessionStandIn{"0812345678"});
  ShopHeaderLogo logo(source(), 24);
  EXPECT_EQ(logo.shows(), ShopHeaderLogo::Shows::logo) << "66… and 0… are the same shop";
  session.set(SessionStandIn{"0899999999"});
  EXPECT_EQ(logo.shows(), ShopHeaderLogo::Shows::storefront);
  session.set(std::nullopt);
  EXPECT_EQ(logo.shows(), ShopHeaderLogo::Shows::logo) << "without a session the settings' logo counts";
}

TEST_F(ShopHeaderLogoTest, FollowsTheSettingsAndMarksBrokenBytes) {
  ShopHeaderLogo logo(source(), 24);
  // Bytes that are present but cannot be decoded give brokenLogo, while absent bytes, as in the
  // next step, give storefront.
  settings.set(SettingsStandIn{"66812345678", std::vector<std::uint8_t>{1, 2, 3}});
  EXPECT_EQ(logo.shows(), ShopHeaderLogo::Shows::brokenLogo);
  settings.set(SettingsStandIn{"66812345678", std::nullopt});
  EXPECT_EQ(logo.shows(), ShopHeaderLogo::Shows::storefront);
}

TEST_F(ShopHeaderLogoTest, StopsListeningWhenDestroyed) {
  { ShopHeaderLogo logo(source(), 24); }
  // The logo is already destroyed here, so a count above zero would mean a listener left behind
  // for a dead widget.
  EXPECT_EQ(session.listenerCount(), 0u);
  EXPECT_EQ(settings.listenerCount(), 0u);
}

TEST(ShopHeaderLogo, NormalisesShopCodes) {
  // Without the plus sign, space and dashes this is 66812345678; the leading 66 then becomes 0.
  EXPECT_EQ(ShopHeaderLogo::normalizeShopCode("+66 81-234-5678"), "0812345678");
  EXPECT_EQ(ShopHeaderLogo::normalizeShopCode("081 234 5678"), "0812345678");
  // A code this short keeps its 66; rewriting it would give 012.
  EXPECT_EQ(ShopHeaderLogo::normalizeShopCode("6612"), "6612");
  EXPECT_EQ(ShopHeaderLogo::normalizeShopCode(""), "");
}

TEST_F(ShopHeaderLogoTest, HomeLogoIsAtLeast44AndGoesBackToTheSaleScreen) {
  WidgetHarness h({200, 200});
  int taps = 0;
  // Asks for 30 and gets 44, while the request for 60 below is kept: 44 is a lower bound, not a
  // fixed size.
  auto* small = new ShopHomeLogo(
      source(), [&taps] { ++taps; }, 30);
  auto* holder = new QWidget;
  holder->setStyleSheet("background: #C51436;");
  small->setParent(holder);
  small->move(20, 20);
  h.mount(holder);
  EXPECT_EQ(small->size(), QSize(44, 44));
  EXPECT_EQ(small->objectName(), "shop_home_logo");
  EXPECT_EQ(small->accessibleName(), "โลโก้ร้าน กลับหน้าขาย");
  EXPECT_EQ(small->toolTip(), "กลับหน้าขาย");
  h.click(small);
  EXPECT_EQ(taps, 1);
  EXPECT_EQ(ShopHomeLogo(source(), {}, 60).size(), QSize(60, 60));
  h.savePng("shop_home_logo");
}

}  // namespace
}  // namespace tamberlo
