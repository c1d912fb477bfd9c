/*
 * Drives the whole customer display page the way the app does: a test mounts it through
 * DisplayFixture, pushes snapshots over the bridge or changes the settings holder, and then reads
 * the resulting widgets by object name. The CustomerDisplayViewValues tests need no page, as they
 * call its static choosers directly. Control also runs the other way once, when closing the
 * sign-up card makes the page push a new snapshot to the bridge. The page must be mounted before
 * its panels can be read, and pushes settle before the checks.
 */
#include "features/customer_display/customer_display_page.hpp"

#include <gtest/gtest.h>

#include <QPushButton>
#include <QtTest/QTest>

#include "features/customer_display/cart_sidebar.hpp"
#include "features/customer_display/header_bar.hpp"
#include "features/customer_display/idle_promo_panel.hpp"
#include "features/customer_display/member_join_qr_card.hpp"
#include "features/customer_display/shop_logo.hpp"
#include "features/customer_display/status_panel.hpp"
#include "platform/codec/base64.hpp"
#include "tests/features/customer_display/display_fixture.hpp"

namespace tamberlo {
namespace {

using namespace std::chrono_literals;
using testing::DisplayFixture;
using testing::pngOf;
using testing::textOf;
using testing::textsUnder;
using Mode = CustomerDisplayMode;

CustomerDisplaySnapshot cartOf(std::vector<CustomerDisplayLine> lines) {
  CustomerDisplaySnapshot snapshot{.mode = Mode::cart, .lines = std::move(lines)};
  // Sums from the snapshot because the parameter no longer holds the lines after the move. The
  // total therefore agrees with the lines in each cart built here.
  for (const auto& line : snapshot.lines) snapshot.totalHint += line.lineTotal();
  return snapshot;
}

// Names come back in the order findChildren meets them in the object tree, not by measured
// position on the screen. A sidebar that created its rows in another order than it shows them
// would upset the order test.
std::vector<std::string> lineNames(const CustomerDisplayPage& page) {
  std::vector<std::string> names;
  for (auto* name : page.sidebar()->findChildren<ElidedLabel*>("customer_display_line_name")) {
    names.push_back(name->text().toStdString());
  }
  return names;
}

// GoogleTest builds a new object of this class for each test, so settings, bridge and clock start
// afresh and nothing pushed in one test reaches the next.
class CustomerDisplayPageTest : public ::testing::Test {
 protected:
  DisplayFixture display;
};

TEST_F(CustomerDisplayPageTest, ShowsTheIdleLookBeforeAnyPush) {
  auto* page = display.mount();
  EXPECT_EQ(page->snapshot().mode, Mode::idle);
  const QStringList status = textsUnder(page->statusPanel());
  EXPECT_TRUE(status.contains("กำลังเลือกซื้อสินค้า"));
  EXPECT_NE(page->statusPanel()->findChild<ShopLogo*>(), nullptr);
  EXPECT_EQ(textOf(page->sidebar(), "customer_display_empty"), "ยังไม่มีสินค้าในรายการ");
  EXPECT_EQ(textOf(page->sidebar(), "customer_display_welcome"), "ยินดีต้อนรับ");
  EXPECT_EQ(page->overlay(), nullptr);
  display.harness.savePng("customer_display_idle_1280x720");
}

TEST_F(CustomerDisplayPageTest, KeepsTheSevenToThreeSplitAtEverySize) {
  auto* page = display.mount();
  for (QSize size : {QSize(1280, 720), QSize(1920, 1080), QSize(1024, 600)}) {
    display.harness.resize(size);
    display.harness.settle();
    // The share is taken of the two panels' summed widths, so space outside them does not count.
    // At 1280 pixels an exact split is 896 to 384, and the tolerance of 0.01 allows about 12
    // pixels either way.
    const double share =
        static_cast<double>(page->statusPanel()->width()) / (page->statusPanel()->width() + page->sidebar()->width());
    EXPECT_NEAR(share, 0.7, 0.01) << size.width();
    EXPECT_EQ(page->statusPanel()->height(), page->sidebar()->height());
  }
}

TEST_F(CustomerDisplayPageTest, ListsTheNewestLineFirst) {
  auto* page = display.mount();
  display.push(cartOf({{.name = "A", .qty = 1, .listPrice = 1},
                       {.name = "B", .qty = 1, .listPrice = 1},
                       {.name = "C", .qty = 1, .listPrice = 1}}));
  // The push lists the lines oldest first, and the sidebar has to turn them round.
  EXPECT_EQ(lineNames(*page), (std::vector<std::string>{"C", "B", "A"}));
}

TEST_F(CustomerDisplayPageTest, WritesTheQuantityPillAndTheLineTotal) {
  struct Case {
    CustomerDisplayLine line;
    std::string pill;
    std::string total;
  };
  // A promo price replaces the list price in the total: 3 at 15 is 45, not 60. The pill keeps a
  // fraction, as in 0.5, but writes a whole quantity without decimals.
  const std::vector<Case> cases{
      {{.name = "น้ำแข็ง", .qty = 3, .listPrice = 20}, "×3", "60"},
      {{.name = "น้ำแข็ง", .qty = 3, .listPrice = 20, .promoPrice = 15}, "×3", "45"},
      {{.name = "หมูสับ", .qty = 0.5, .listPrice = 180}, "×0.5", "90"},
  };
  auto* page = display.mount();
  for (const auto& c : cases) {
    // One line per push, because textOf returns the first label with the name and would not see a
    // second row.
    display.push(cartOf({c.line}));
    EXPECT_EQ(textOf(page->sidebar(), "customer_display_line_qty"), c.pill);
    EXPECT_EQ(textOf(page->sidebar(), "customer_display_line_total"), c.total);
  }
}

TEST_F(CustomerDisplayPageTest, ShowsTheChangeOnlyAboveTheThreshold) {
  struct Case {
    std::optional<double> change;
    std::string emptyMessage;
    bool changeRow;
  };
  // Absent change and zero change look alike. One hundredth is already enough to show, and it must
  // alter both the message in the empty list and the rows under it.
  const std::vector<Case> cases{
      {std::nullopt, "ชำระเงินเรียบร้อย", false},
      {0.0, "ชำระเงินเรียบร้อย", false},
      {0.01, "เงินทอน 0.01", true},
  };
  auto* page = display.mount();
  for (const auto& c : cases) {
    display.push({.mode = Mode::thankYou, .changeAmount = c.change});
    EXPECT_EQ(textOf(page->sidebar(), "customer_display_empty"), c.emptyMessage);
    const QStringList totals = textsUnder(page->sidebar()->findChild<QWidget*>("customer_display_totals"));
    EXPECT_TRUE(totals.contains("ชำระเงินเรียบร้อย"));
    EXPECT_EQ(totals.contains("เงินทอน"), c.changeRow) << totals.join("|").toStdString();
  }
}

TEST_F(CustomerDisplayPageTest, WorksTheMoneyRowsFromTheSettingsWhenTheSnapshotHasNone) {
  ShopSettings vat = builtInShopSettings();
  vat.vatEnabled = true;
  vat.vatRate = 0.07;
  // Tax goes on top of the price: 100 at 7 percent gives a tax row of 7 and a net total of 107.
  // The cart pushed below carries no money fields of its own, so these can only come from the
  // settings.
  vat.pricesIncludeVat = false;
  display.settings.set(vat);
  auto* page = display.mount();
  display.push(cartOf({{.name = "ขนม", .qty = 1, .listPrice = 100}}));
  const QStringList totals = textsUnder(page->sidebar()->findChild<QWidget*>("customer_display_totals"));
  EXPECT_TRUE(totals.contains("ยอดรวม"));
  EXPECT_TRUE(totals.contains("ยอดสุทธิ"));
  // The list is searched for whole label texts, so 107 here does not also satisfy the check for 7
  // below.
  EXPECT_TRUE(totals.contains("107")) << totals.join("|").toStdString();
  EXPECT_TRUE(totals.contains("7"));
}

// All modes go through the same page in turn, so a message left over from the mode before would
// fail too. Note that serviceTransfer does not share the message of the other service modes.
TEST_F(CustomerDisplayPageTest, SendsEmptyListsOfEachModeTheirMessage) {
  const std::vector<std::pair<Mode, std::string>> cases{
      {Mode::service, "รอกรอกรายการบริการ"},
      {Mode::serviceConsent, "รอกรอกรายการบริการ"},
      {Mode::serviceTopup, "รอกรอกรายการบริการ"},
      {Mode::calculator, "เครื่องคิดเลข"},
      {Mode::serviceTransfer, "ยังไม่มีสินค้าในรายการ"},
      {Mode::memberPhone, "ยังไม่มีสินค้าในรายการ"},
      {Mode::cart, "ยังไม่มีสินค้าในรายการ"},
  };
  auto* page = display.mount();
  for (const auto& [mode, message] : cases) {
    display.push({.mode = mode});
    EXPECT_EQ(textOf(page->sidebar(), "customer_display_empty"), message) << toName(mode);
  }
}

TEST(CustomerDisplayViewValues, ChoosesTheLogo) {
  ShopSettings settings = builtInShopSettings();
  const Bytes own = pngOf(Qt::blue);
  const Bytes pushed = pngOf(Qt::green);
  settings.logoBytes = own;
  struct Case {
    std::optional<std::string> b64;
    std::optional<Bytes> logo;
  };
  // Only an absent pushed logo falls back to the one in the settings. A pushed value that is
  // present wins even when it cannot be decoded, and then there is no logo at all.
  const std::vector<Case> cases{
      {std::nullopt, own},
      {"", std::nullopt},
      {base64Encode(pushed), pushed},
      {"%%% not base64", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CustomerDisplayPage::logoOf({.shopLogoB64 = c.b64}, settings), c.logo) << c.b64.value_or("<absent>");
  }
  settings.logoBytes.reset();
  EXPECT_EQ(CustomerDisplayPage::logoOf({}, settings), std::nullopt);
}

TEST(CustomerDisplayViewValues, ChoosesTheShopName) {
  ShopSettings settings = builtInShopSettings();
  // The order is pushed name, settings name, then the fixed fallback, and a name of spaces alone
  // counts as missing at both levels. With both blank the fallback shows. A pushed name that is
  // used loses its outer spaces.
  settings.shopName = "  ";
  EXPECT_EQ(CustomerDisplayPage::shopNameOf({.shopName = " "}, settings), "ร้านค้า");
  EXPECT_EQ(CustomerDisplayPage::shopNameOf({}, builtInShopSettings()), "ร้านค้า");
  settings.shopName = "ร้านป้าแดง";
  EXPECT_EQ(CustomerDisplayPage::shopNameOf({}, settings), "ร้านป้าแดง");
  EXPECT_EQ(CustomerDisplayPage::shopNameOf({.shopName = "  ร้านลุงมี "}, settings), "ร้านลุงมี");
}

// The same precedence as in ChoosesTheLogo, seen in the header: the settings' logo is up after
// mounting, and the push must take it away and bring back the brand mark.
TEST_F(CustomerDisplayPageTest, HidesTheSettingsLogoForAnEmptyPushedLogo) {
  ShopSettings settings = builtInShopSettings();
  settings.logoBytes = pngOf(Qt::blue);
  display.settings.set(settings);
  auto* page = display.mount();
  EXPECT_TRUE(page->header()->logo()->showsShopLogo());
  display.push({.mode = Mode::cart, .shopLogoB64 = ""});
  EXPECT_FALSE(page->header()->logo()->showsShopLogo());
  EXPECT_TRUE(page->header()->logo()->showsBrandMark());
}

TEST_F(CustomerDisplayPageTest, TurnsTheChipWhiteForANameOrAPhone) {
  auto* page = display.mount();
  // A name of one space does not count as a member, while a phone number without a name does.
  const std::vector<std::pair<CustomerDisplaySnapshot, bool>> cases{
      {{.mode = Mode::cart}, false},
      {{.mode = Mode::cart, .memberName = " "}, false},
      {{.mode = Mode::cart, .memberName = "สมหญิง"}, true},
      {{.mode = Mode::cart, .memberPhone = "0812345678"}, true},
  };
  for (const auto& [snapshot, white] : cases) {
    display.push(snapshot);
    EXPECT_EQ(page->header()->chipIsWhite(), white);
    // Compared with the snapshot's own label, so this checks that the chip shows that text, not
    // how the text is worded.
    EXPECT_EQ(page->header()->chipLabel()->text().toStdString(), snapshot.memberChipLabel());
  }
}

TEST_F(CustomerDisplayPageTest, LaysTheSignUpCardOnlyOverTheMemberJoinChannel) {
  auto* page = display.mount();
  // Both pushes use the paymentQr mode, so the channel id alone decides whether the card appears.
  // The status panel keeps its paymentQr body beneath the card.
  display.push({.mode = Mode::paymentQr, .qrChannelId = "promptpay"});
  EXPECT_EQ(page->overlay(), nullptr);
  display.push({.mode = Mode::paymentQr, .promptPayPayload = "https://join.example/s/1", .qrChannelId = "member_join"});
  ASSERT_NE(page->overlay(), nullptr);
  EXPECT_EQ(page->overlay()->objectName(), "member-join-qr-overlay");
  EXPECT_EQ(page->statusPanel()->hostKey(), "paymentQr");
  display.push({.mode = Mode::cart});
  EXPECT_EQ(page->overlay(), nullptr);
}

TEST_F(CustomerDisplayPageTest, ClosingTheSignUpCardPushesTheCartWithMoneyFromTheSettings) {
  ShopSettings vat = builtInShopSettings();
  vat.vatEnabled = true;
  vat.vatRate = 0.07;
  vat.pricesIncludeVat = true;
  display.settings.set(vat);
  auto* page = display.mount();
  // The subtotal and net total of 1 disagree with the goods on purpose: if closing the card copied
  // them, the check for 90 would fail. The expected 90 is the promo total, which goes before the
  // total hint of 100, and prices that include tax add nothing to it.
  const CustomerDisplaySnapshot shown{.mode = Mode::paymentQr,
                                      .lines = {{.name = "กาแฟ", .qty = 2, .listPrice = 50}},
                                      .totalHint = 100,
                                      .promoTotal = 90,
                                      .promptPayPayload = "https://join.example/s/1",
                                      .qrChannelId = "member_join",
                                      .message = "สแกนสมัครสมาชิกร้าน",
                                      .subtotal = 1,
                                      .netTotal = 1,
                                      .memberName = "สมหญิง",
                                      .changeAmount = 5};
  display.push(shown);
  ASSERT_NE(page->memberJoinCard(), nullptr);
  QTest::mouseClick(page->memberJoinCard()->closeButton(), Qt::LeftButton);
  // The press pushes through the bridge, and settling lets the page take in the new snapshot
  // before the overlay is checked.
  display.harness.settle();
  const CustomerDisplaySnapshot& now = display.bridge.current();
  EXPECT_EQ(now.mode, Mode::cart);
  EXPECT_EQ(now.lines, shown.lines);
  EXPECT_EQ(now.memberName, "สมหญิง");
  // What belonged to the QR step is dropped, while the lines and the member stay with the cart.
  EXPECT_EQ(now.qrChannelId, std::nullopt);
  EXPECT_EQ(now.message, std::nullopt);
  EXPECT_EQ(now.changeAmount, std::nullopt);
  EXPECT_EQ(CustomerDisplayMoney::resolve(now, vat), CustomerDisplayMoney::fromShop(vat, 90));
  EXPECT_EQ(now.netTotal, 90);
  EXPECT_EQ(page->overlay(), nullptr);
}

// The settings holder is left as built, so a display that knows nothing of the shop must still
// show its name, logo and tax from the push.
TEST_F(CustomerDisplayPageTest, TakesNameLogoAndMoneyFromTheSnapshotAloneUnderBuiltInSettings) {
  auto* page = display.mount();
  const Bytes logo = pngOf(Qt::darkGreen);
  CustomerDisplaySnapshot pushed = cartOf({{.name = "ข้าวสาร", .qty = 1, .listPrice = 200}});
  pushed.shopName = "ร้านป้าแดง";
  pushed.shopLogoB64 = base64Encode(logo);
  // The amounts fit a price of 200 with 7 percent tax inside: 200 / 1.07 is 186.92 rounded, which
  // leaves 13.08. The page has to show them as pushed.
  pushed.subtotal = 186.92;
  pushed.vatAmount = 13.08;
  pushed.vatLabel = "ภาษีมูลค่าเพิ่ม 7%";
  pushed.netTotal = 200;
  display.push(pushed);
  EXPECT_EQ(page->header()->shopName()->text().toStdString(), "ร้านป้าแดง");
  EXPECT_TRUE(page->header()->logo()->showsShopLogo());
  const QStringList totals = textsUnder(page->sidebar()->findChild<QWidget*>("customer_display_totals"));
  EXPECT_TRUE(totals.contains("186.92"));
  EXPECT_TRUE(totals.contains("13.08"));
  EXPECT_TRUE(totals.contains("ภาษีมูลค่าเพิ่ม 7%"));
  EXPECT_TRUE(totals.contains("200"));
}

TEST_F(CustomerDisplayPageTest, ACartPushKeepsTheCarouselRunning) {
  ShopSettings settings = builtInShopSettings();
  settings.customerDisplayImages = {pngOf(Qt::red), pngOf(Qt::green), pngOf(Qt::blue)};
  display.settings.set(settings);
  auto* page = display.mount();
  display.push(cartOf({{.name = "A", .qty = 1, .listPrice = 5}}));
  auto* carousel = qobject_cast<IdlePromoPanel*>(page->statusPanel()->body());
  ASSERT_NE(carousel, nullptr);
  // Five seconds move the carousel one picture on, so a panel that is rebuilt later gives itself
  // away by standing at 0 again.
  display.harness.advance(5s);
  EXPECT_EQ(carousel->position(), 1);
  display.push(cartOf({{.name = "A", .qty = 2, .listPrice = 5}}));
  // The same object must survive a push that changes only the cart; a rebuilt panel would restart
  // the pictures at each scanned item.
  EXPECT_EQ(page->statusPanel()->body(), carousel);
  EXPECT_EQ(carousel->position(), 1);
  // Leaving the cart look and coming back does start over. Only the position is compared
  // afterwards, because a new panel could be given the address of an old one.
  display.push({.mode = Mode::thankYou});
  display.push({.mode = Mode::cart});
  auto* fresh = qobject_cast<IdlePromoPanel*>(page->statusPanel()->body());
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(fresh->position(), 0);
}

TEST_F(CustomerDisplayPageTest, RedrawsWhenTheSettingsChange) {
  auto* page = display.mount();
  ShopSettings settings = builtInShopSettings();
  settings.shopName = "ร้านใหม่";
  // Changed after mounting and without a push, so the page has to follow the holder itself.
  display.settings.set(settings);
  display.harness.settle();
  EXPECT_EQ(page->header()->shopName()->text(), "ร้านใหม่");
}

TEST_F(CustomerDisplayPageTest, TheClockTicksEveryFifteenSeconds) {
  auto* page = display.mount();
  auto* clock = page->header()->findChild<QWidget*>("customer_display_clock");
  ASSERT_NE(clock, nullptr);
  // Reads the clock at each call, while shown below keeps the text from before the clock moves.
  auto hhmm = [&] {
    const DateTime now = display.clock.now();
    return QString::asprintf("%02d:%02d", now.hour(), now.minute());
  };
  const QString shown = hhmm();
  EXPECT_TRUE(textsUnder(clock).contains(shown));
  // The date text is compared only while the clock reads day 15; on another day of the month the
  // second half makes the check pass.
  EXPECT_TRUE(textsUnder(clock).contains("อ. 15 ธ.ค.") || display.clock.now().day() != 15);
  // Two times are at work here. This moves the time of day the label would show, while
  // harness.advance runs the scheduler that triggers the redraw. The old text must therefore last
  // through 14 seconds and change with the fifteenth.
  display.clock.advance(std::chrono::minutes(1));
  display.harness.advance(14s);
  EXPECT_TRUE(textsUnder(clock).contains(shown));
  display.harness.advance(1s);
  EXPECT_TRUE(textsUnder(clock).contains(hhmm()));
}

}  // namespace
}  // namespace tamberlo
