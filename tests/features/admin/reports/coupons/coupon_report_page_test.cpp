/*
 * Puts issued coupons on the device, opens the coupon report over them and checks the filters, the
 * tiles, the CSV export and the behaviour during and after a load. keep() writes the list that the
 * page's store reads, so it has to run before open() or be followed by a refresh. The builders set
 * each coupon's dates around the world's fixed clock, which decides whether it counts as usable or
 * expired. Period, search and chip then narrow the page's shown rows, which codes() turns into
 * coupon codes.
 */
#include "features/admin/reports/coupons/admin_coupon_report_page.hpp"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include "features/admin/parts/card_row_list.hpp"
#include "features/admin/reports/coupons/coupon_tile.hpp"
#include "platform/storage/memory_preferences.hpp"
#include "services/promo/issued_coupon_list.hpp"
#include "services/promo/receipt_coupon_store.hpp"
#include "tests/features/admin/reports/report_pages_world.hpp"

namespace tamberlo {
namespace {

using testing::ReportPagesWorld;

// A shop-time (UTC+7) moment, whatever zone the machine is in.
DateTime shopAt(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
  // Reads the numbers as UTC and takes 7 hours off: 10:00 in the shop is 03:00 UTC.
  return DateTime::utc(y, mo, d, h, mi, s).subtract(std::chrono::hours(7));
}

// The world's clock stands at 10 March 2026, 09:00 on the device.
IssuedCoupon coupon(std::string code, DateTime issuedAt, DateTime expiresAt) {
  IssuedCoupon c;
  c.code = std::move(code);
  c.storeId = ReportPagesWorld::kShop;
  c.discountAmount = 50;
  c.issuedAt = issuedAt;
  c.expiresAt = expiresAt;
  return c;
}
// Ends on 1 April, after the world's clock, so it can still be used.
IssuedCoupon usable(std::string code, DateTime issuedAt = shopAt(2026, 3, 1, 10, 0)) {
  return coupon(std::move(code), issuedAt, shopAt(2026, 4, 1));
}
// Ended on 1 March, nine days before the world's clock.
IssuedCoupon expired(std::string code, DateTime issuedAt = shopAt(2026, 2, 1, 10, 0)) {
  return coupon(std::move(code), issuedAt, shopAt(2026, 3, 1));
}
// Works on a copy and leaves the end date alone, so redeemed(expired(...)) gives a coupon that is
// both.
IssuedCoupon redeemed(IssuedCoupon c, DateTime at = shopAt(2026, 3, 2, 14, 5)) {
  c.redeemed = true;
  c.redeemedAt = at;
  c.redeemedSaleId = "s_9";
  return c;
}

std::vector<std::string> codes(const AdminCouponReportPage& page) {
  std::vector<std::string> out;
  // shown() holds positions in coupons(), in display order, so the result tests the order as well
  // as the filter.
  for (size_t row : page.shown()) out.push_back(page.coupons().at(row).code);
  return out;
}

class CouponReportTest : public ::testing::Test {
 protected:
  explicit CouponReportTest(QSize size = {1280, 720}) : world(size) { world.signIn(); }

  // Writes through a list of its own over the preferences that the fixture's store also uses. A
  // page that is already open does not see the change until it reloads.
  void keep(std::vector<IssuedCoupon> coupons) {
    IssuedCouponList list(world.cloud.a.preferences, world.cloud.a.fence);
    world.settle(list.store(ReportPagesWorld::kShop, std::move(coupons)));
  }
  AdminCouponReportPage* open() {
    const RedirectState state{world.hub.sessionProvider.value(), world.hub.staffPermissionsProvider().value(), true};
    // The page is constructed by hand below, so the route is checked separately: the signed-in
    // user's location has to resolve to this report.
    const auto resolved = resolveLocation("/admin/reports/coupons", state);
    EXPECT_TRUE(resolved.match && resolved.match->workspacePage == WorkspacePage::adminCouponReportPage);
    page = new AdminCouponReportPage(world.services(), store);
    world.harness.mount(page);
    world.runUntil([this] { return !page->loading(); });
    return page;
  }
  void setPeriod(CivilDate start, CivilDate end) { world.reports.reportPeriod().set(ReportPeriod(start, end)); }
  QPushButton* chip(const char* word) const { return page->findChild<QPushButton*>(QString("coupon_chip_") + word); }
  // clear() alone reports an empty search, so type("") takes the filter away.
  void type(const QString& text) {
    auto* search = page->findChild<QLineEdit*>("coupon_search");
    search->clear();
    QTest::keyClicks(search, text);
  }
  QString countLine() const { return page->findChild<QLabel*>("coupon_count")->text(); }

  // Comes before store, which is built from its preferences and cloud.
  ReportPagesWorld world;
  ReceiptCouponStore store{world.cloud.a.preferences, world.cloud.a.cloud};
  AdminCouponReportPage* page = nullptr;
};

TEST_F(CouponReportTest, TheIssueDayIsTheShopDay) {
  // 23:30 UTC on 31 January is 06:30 on 1 February in the shop. The coupon is therefore found
  // under 1 February and not under 31 January. A period includes both its first and its last day.
  keep({usable("LATE", DateTime::utc(2026, 1, 31, 23, 30))});
  open();
  const struct {
    CivilDate start, end;
    size_t shown;
  } cases[] = {{{2026, 2, 1}, {2026, 2, 1}, 1}, {{2026, 1, 31}, {2026, 1, 31}, 0}, {{2026, 1, 1}, {2026, 2, 28}, 1}};
  for (const auto& c : cases) {
    setPeriod(c.start, c.end);
    EXPECT_EQ(page->shown().size(), c.shown) << c.start.day;
  }
  world.reports.reportPeriod().set(ReportPeriod::allTime());
  EXPECT_EQ(page->shown().size(), 1u);
}

TEST_F(CouponReportTest, ChipCountsStayUnderPeriodAndSearchWhileTheShownCountFollows) {
  keep({usable("AAA1"), usable("BBB2"), expired("CCC3"), redeemed(expired("DDD4"))});
  open();
  // All time takes the period out of play, so only the chip and the search can hide a coupon.
  world.reports.reportPeriod().set(ReportPeriod::allTime());
  const auto chipTexts = [this] {
    return std::vector<QString>{chip("all")->text(), chip("usable")->text(), chip("redeemed")->text(),
                                chip("expired")->text()};
  };
  // DDD4 is both redeemed and past its end but counts once, as redeemed; the three states
  // therefore add up to the 4 of the first chip.
  const std::vector<QString> counts{"ทั้งหมด\n4", "ใช้ได้\n2", "ใช้แล้ว\n1", "หมดอายุ\n1"};
  EXPECT_EQ(chipTexts(), counts);
  EXPECT_EQ(countLine(), "แสดง 4 รายการ");
  type("aaa");
  EXPECT_EQ(chipTexts(), counts);
  EXPECT_EQ(countLine(), "แสดง 1 รายการ");
  // AAA1 and BBB2 were issued on 1 March, the other two on 1 February. Once the search is cleared
  // the period alone leaves 2, while the chips still count all four.
  setPeriod({2026, 3, 1}, {2026, 3, 31});
  type("");
  EXPECT_EQ(chipTexts(), counts);
  EXPECT_EQ(countLine(), "แสดง 2 รายการ");
  type("zzz");
  // With nothing left to show, the line carries the empty message instead of a count of 0.
  EXPECT_EQ(countLine(), "ยังไม่มีคูปองในหมวดนี้");
}

TEST_F(CouponReportTest, ARedeemedExpiredCouponIsUsedOnly) {
  keep({redeemed(expired("BOTH")), expired("OLD"), usable("NEW")});
  open();
  world.reports.reportPeriod().set(ReportPeriod::allTime());
  const struct {
    const char* chip;
    std::vector<std::string> codes;
  } cases[] = {{"redeemed", {"BOTH"}}, {"expired", {"OLD"}}, {"usable", {"NEW"}}, {"all", {"NEW", "BOTH", "OLD"}}};
  for (const auto& c : cases) {
    world.harness.click(chip(c.chip));
    EXPECT_EQ(codes(*page), c.codes) << c.chip;
  }
  world.harness.click(chip("redeemed"));
  // The list builds tiles for the rows in view, so the test stops here if the first row has none.
  ASSERT_NE(page->list()->rowWidget(0), nullptr);
  auto* status = page->list()->rowWidget(0)->findChild<QLabel*>("coupon_status");
  EXPECT_EQ(status->text(), "ใช้แล้ว");
}

// Letter case is ignored on both sides: "kaew" finds m_Kaew77 and "x9z" finds X9Z. Spaces around
// the text are dropped, so "  0042 " still finds the receipt. "m_" matches through the member id,
// as no code contains it.
TEST_F(CouponReportTest, SearchIgnoresCaseOverCodeReceiptAndMember) {
  IssuedCoupon member = usable("MEM1");
  member.memberId = "m_Kaew77";
  IssuedCoupon receipt = usable("REC1");
  receipt.issuedReceiptNo = "r-2026-0042";
  keep({member, receipt, usable("X9Z")});
  open();
  world.reports.reportPeriod().set(ReportPeriod::allTime());
  const struct {
    QString text;
    std::vector<std::string> codes;
  } cases[] = {{"kaew", {"MEM1"}}, {"  0042 ", {"REC1"}}, {"x9z", {"X9Z"}}, {"m_", {"MEM1"}}};
  for (const auto& c : cases) {
    type(c.text);
    EXPECT_EQ(codes(*page), c.codes) << c.text.toStdString();
  }
}

TEST_F(CouponReportTest, TheSavedCsvCarriesThirteenCellsPerCoupon) {
  // 23:30:15 UTC on 28 February is 06:30:15 on 1 March in the shop, and the file has to give the
  // shop's date and time.
  IssuedCoupon a = redeemed(usable("AB12", DateTime::utc(2026, 2, 28, 23, 30, 15)), shopAt(2026, 3, 2, 14, 5, 9));
  a.discountAmount = 25.5;
  a.redeemMinSpend = 300;
  a.issuedReceiptNo = "R1,\"2\"";
  a.memberId = "m1";
  a.audience = CouponAudience::membersOnly;
  keep({a, expired("ZZ99")});
  open();
  world.reports.reportPeriod().set(ReportPeriod::allTime());
  world.harness.click(chip("expired"));
  world.settle(page->exportShown());
  ASSERT_EQ(world.dialogs.written().size(), 1u);
  // The name is made of the chosen chip, the period and the clock's time. The export follows the
  // filter, so one coupon of the two is written.
  EXPECT_EQ(world.dialogs.written()[0].suggestedName, "coupons-expired-all-20260310-0900.csv");
  EXPECT_EQ(world.noticeText(), "Export คูปองแล้ว 1 รายการ");

  world.harness.click(chip("all"));
  world.settle(page->exportShown());
  ASSERT_EQ(world.dialogs.written().size(), 2u);
  const std::string& text = world.dialogs.written()[1].bytes;
  // The text begins with the UTF-8 byte order mark, by which spreadsheet programs recognise the
  // encoding. The comma puts the receipt number in quotes, and its own double quotes turn into
  // single ones. Cells without a value stay empty but keep their commas, so the unused ZZ99 also
  // has thirteen.
  EXPECT_EQ(text,
            "\xEF\xBB\xBF"
            "รหัส,สถานะ,ส่วนลด,ซื้อครบขั้นต่ำ,วันที่ออก,เวลาออก,เลขที่ใบเสร็จออก,วันหมดอายุ,วันที่ใช้,เวลาใช้,รหัสบิลที่ใช้,"
            "สมาชิก,กลุ่มเป้าหมาย\n"
            "AB12,ใช้แล้ว,25.50,300.00,2026-03-01,06:30:15,\"R1,'2'\",2026-04-01,2026-03-02,14:05:09,s_9,m1,เฉพาะสมาชิก\n"
            "ZZ99,หมดอายุ,50.00,0.00,2026-02-01,10:00:00,,2026-03-01,,,,,ทุกคน (สมาชิก + คนทั่วไป)\n");
}

TEST_F(CouponReportTest, CsvCellsAndAnEmptyOrCancelledExport) {
  const struct {
    std::string in, out;
  } cells[] = {{"a,b", "\"a,b\""}, {"say \"hi\"", "say 'hi'"}, {" two\nlines ", "two lines"}, {"", ""}};
  for (const auto& c : cells) EXPECT_EQ(couponCsvCell(c.in), c.out) << c.in;

  keep({usable("ONE")});
  open();
  world.reports.reportPeriod().set(ReportPeriod::allTime());
  // The user closes the save dialog: nothing is written, and no notice appears, since cancelling
  // is not an error.
  world.dialogs.answerSave(testing::ScriptedFileDialogs::Cancel{});
  world.settle(page->exportShown());
  EXPECT_TRUE(world.dialogs.written().empty());
  EXPECT_EQ(world.noticeText(), "");

  world.harness.click(chip("expired"));
  world.settle(page->exportShown());
  // Still the one request from the cancelled export. With nothing to export the page says so
  // without opening the dialog.
  EXPECT_EQ(world.dialogs.saveRequests(), 1);
  EXPECT_EQ(world.noticeText(), "ยังไม่มีคูปองในหมวดนี้ให้ Export");
}

// These lines are built from the coupon alone, so no page is opened.
TEST_F(CouponReportTest, TilesShowDiscountIssueAndEnd) {
  IssuedCoupon c = usable("T1", shopAt(2026, 3, 5, 8, 7));
  c.discountAmount = 1250.5;
  c.redeemMinSpend = 0;
  c.issuedReceiptNo = "R77";
  // The tile groups thousands and drops a trailing zero, unlike the CSV with its two decimals. A
  // minimum of 0 means no condition, and that part is left out.
  EXPECT_EQ(CouponTile::discountLine(c), "ลด 1,250.5 บาท");
  c.redeemMinSpend = 300;
  EXPECT_EQ(CouponTile::discountLine(c), "ลด 1,250.5 บาท · ซื้อครบ 300");
  EXPECT_EQ(CouponTile::issueLine(c), "ออก 5/3/2026 08:07 · บิล R77");
  EXPECT_EQ(CouponTile::endLine(c), "หมดอายุ 1/4/2026");
  // Once a coupon is used, the time of use takes the place of the end date.
  EXPECT_EQ(CouponTile::endLine(redeemed(c)), "ใช้เมื่อ 2/3/2026 14:05");
}

TEST_F(CouponReportTest, RefreshReloadsAndTheActionsWaitForTheLoad) {
  open();
  EXPECT_TRUE(page->coupons().empty());
  // Stored after the page has loaded, so it can appear through the refresh alone.
  keep({usable("FRESH")});
  auto* refresh = page->findChild<QToolButton*>("coupon_refresh");
  world.harness.click(refresh);
  // The click starts the load but does not finish it, which lets the test see the state in
  // between. Both buttons are off then, so a second load or an export of the old list cannot
  // start.
  EXPECT_TRUE(page->loading());
  EXPECT_FALSE(refresh->isEnabled());
  EXPECT_FALSE(page->findChild<QToolButton*>("coupon_export")->isEnabled());
  world.runUntil([this] { return !page->loading(); });
  EXPECT_TRUE(refresh->isEnabled());
  EXPECT_EQ(page->coupons().size(), 1u);
}

// The store answers from the device whatever the cloud does; it fails only
// when the device's preferences store cannot read (an SQLite error there).
class FailingReadPreferences : public MemoryPreferences {
 public:
  std::optional<std::string> getString(std::string_view key) const override {
    // Fails before the base class is asked. The flag starts as false, so a test can store a list
    // and load it once before reads begin to fail.
    if (failReads) throw std::runtime_error("disk I/O error");
    return MemoryPreferences::getString(key);
  }
  bool failReads = false;
};

TEST_F(CouponReportTest, AFailedLoadSaysSoAndKeepsThePreviousList) {
  FailingReadPreferences preferences;
  IssuedCouponList list(preferences, world.cloud.a.fence);
  world.settle(list.store(ReportPagesWorld::kShop, {usable("KEEP1")}));
  // A store over the failing preferences, used by this page in place of the fixture's own.
  ReceiptCouponStore failing(preferences, world.cloud.a.cloud);
  page = new AdminCouponReportPage(world.services(), failing);
  world.harness.mount(page);
  world.runUntil([this] { return !page->loading(); });
  world.reports.reportPeriod().set(ReportPeriod::allTime());
  auto* error = page->findChild<QLabel*>("coupon_error");
  EXPECT_FALSE(error->isVisible());
  ASSERT_EQ(codes(*page), std::vector<std::string>{"KEEP1"});

  preferences.failReads = true;
  world.harness.click(page->findChild<QToolButton*>("coupon_refresh"));
  world.runUntil([this] { return !page->loading(); });
  EXPECT_TRUE(error->isVisible());
  EXPECT_EQ(error->text(), "โหลดรายการคูปองไม่สำเร็จ");
  // The failed load leaves the earlier list and its count on the page; the error label appears
  // beside them and goes away with the next good load.
  EXPECT_EQ(codes(*page), std::vector<std::string>{"KEEP1"});
  EXPECT_EQ(countLine(), "แสดง 1 รายการ");

  preferences.failReads = false;
  world.harness.click(page->findChild<QToolButton*>("coupon_refresh"));
  world.runUntil([this] { return !page->loading(); });
  EXPECT_FALSE(error->isVisible());
  world.harness.navigator().remove(world.harness.navigator().top());  // before its store goes
}

TEST_F(CouponReportTest, ManyCouponsBuildOnlyTheTilesInView) {
  std::vector<IssuedCoupon> many;
  for (int i = 0; i < 300; ++i) many.push_back(usable("C" + std::to_string(i)));
  keep(many);
  open();
  world.reports.reportPeriod().set(ReportPeriod::allTime());
  // The list knows all 300 rows but builds tiles for the visible part, so opening the page does
  // not get slower with each coupon.
  EXPECT_EQ(page->list()->count(), 300);
  EXPECT_LT(page->list()->builtRows(), 20);
}

class CouponReportScreens : public CouponReportTest, public ::testing::WithParamInterface<QSize> {
 protected:
  // GoogleTest sets the parameter before it creates the fixture, so GetParam() can already be used
  // to size the window.
  CouponReportScreens() : CouponReportTest(GetParam()) {}
};

// Shows one coupon in each state and saves a picture named after the size, such as
// coupons_390x844. The check is that a picture was written; how it looks is not compared.
TEST_P(CouponReportScreens, Render) {
  IssuedCoupon a = usable("KX4P9Q", shopAt(2026, 3, 8, 12, 30));
  a.issuedReceiptNo = "R-0042";
  a.redeemMinSpend = 300;
  keep({a, redeemed(usable("MM2T7A")), expired("EE8R3W")});
  open();
  const QSize size = GetParam();
  EXPECT_FALSE(world.harness.savePng(QString("coupons_%1x%2").arg(size.width()).arg(size.height())).isEmpty());
}

// A narrow upright screen and a wide one, so the page is laid out in both shapes.
INSTANTIATE_TEST_SUITE_P(Sizes, CouponReportScreens, ::testing::Values(QSize(390, 844), QSize(1280, 720)));

}  // namespace
}  // namespace tamberlo
