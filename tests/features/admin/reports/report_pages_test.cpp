/*
 * Drives the report pages as a user would: sign in, sell bills, open a route, wait for the
 * figures, then click, export or resize. Pages compute their figures in steps, so a test waits
 * with runUntil for both the expected figures and the end of computing before it reads a label.
 * Navigation and file dialogs are recorded by the world, which lets tests compare routes,
 * suggested file names and the saved bytes. Bills are placed by shop time, and the period, unless
 * a test changes it, is 1 to 10 March.
 */
#include <gtest/gtest.h>

#include <QListView>

#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <stdexcept>

#include "features/admin/parts/admin_hub_tile.hpp"
#include "features/admin/reports/parts/report_period_selector.hpp"
#include "features/admin/reports/parts/report_stat_card.hpp"
#include "features/admin/reports/parts/report_tile_list.hpp"
#include "tests/features/admin/reports/report_pages_world.hpp"
#include "tests/support/scoped_time_zone.hpp"
#include "ui/app_bar/pos_back_button.hpp"
#include "ui/app_bar/pos_chrome_app_bar.hpp"
#include "ui/period/pos_period_selector.hpp"
#include "ui/text/elided_label.hpp"

namespace tamberlo {
namespace {

using testing::reportLine;
using testing::ReportPagesWorld;
using testing::reportSale;

// A shop-time moment (UTC+7) as an instant.
DateTime pagesShopTime(int day, int hour, int minute = 0) {
  // Builds the wall time as if it were UTC and takes the seven hours off. Day 10 at 00:30 becomes
  // 17:30 UTC on 9 March, so an early shop hour lands on the previous UTC day.
  return DateTime::utc(2026, 3, day, hour, minute).subtract(std::chrono::hours(7));
}

class ReportPagesTest : public ::testing::Test {
 protected:
  // Bills over the month so far (the world's clock stands at 10 March).
  void sellAMonth() {
    const char* names[] = {"น้ำดื่ม", "กาแฟเย็น", "ขนมปังสังขยา", "ไข่ไก่ 10 ฟอง", "ข้าวหอมมะลิ 5 กก."};
    // The 40 bills cycle over days 1 to 10, four a day, at hours from 8 to 19. Five products cost
    // 15, 35, 55, 75 and 95, in quantities of one to three. Bill 7, for example, is two of product
    // 2 at 55 on day 8 at 15:00.
    for (int i = 0; i < 40; ++i) {
      const int product = i % 5;
      Sale sale =
          reportSale("s" + std::to_string(i), pagesShopTime(1 + i % 10, 8 + i % 12),
                     {reportLine("p_" + std::to_string(product), names[product], 1 + i % 3, 15 + 20 * product)});
      if (i % 4 == 0) {
        // Done after reportSale has built the bill, since the split takes the bill's finished
        // total. It covers the whole amount, and one bill in four, ten in all, is paid this way.
        sale.payments = {PaymentSplit{.method = PaymentMethod::promptPay, .amount = sale.total, .label = "พร้อมเพย์"}};
      }
      world.sell(sale);
    }
  }
  AdminSalesOverviewPage* overview() {
    // The cast is not checked, so the route must really lead to the overview: sign in with the
    // reports right before calling this.
    auto* page = static_cast<AdminSalesOverviewPage*>(world.open("/admin/reports/sales"));
    // Both conditions matter. Figures alone could be left from an earlier build while a new one is
    // still running.
    world.runUntil([&] { return page->figures().has_value() && !page->computing(); });
    world.settleFor(2);
    return page;
  }
  // Matches the full label, including any count in it, so a wrong label fails as well as a wrong
  // value. "missing" is returned when no card fits, which makes the failed comparison say why.
  QString cardValue(const QString& label) {
    for (ReportStatCard* card : world.harness.window().findChildren<ReportStatCard*>()) {
      if (card->label() == label) return card->value();
    }
    return "missing";
  }

  // The test framework builds a new fixture for each test, so bills, session and period do not
  // carry over.
  ReportPagesWorld world;
};

TEST_F(ReportPagesTest, TheHubListsThirtyTilesWithoutAfterSales) {
  const std::vector<ReportHubEntry> tiles = reportHubTiles();
  ASSERT_EQ(tiles.size(), 30u);
  EXPECT_EQ(tiles[0].route, "/admin/reports/dashboard");
  EXPECT_EQ(tiles[1].route, "/admin/reports/adjustment-summary");
  EXPECT_EQ(tiles[2].route, "/admin/reports/detail/daily");
  EXPECT_EQ(tiles[9].route, "/admin/reports/detail/memberBalances");
  EXPECT_EQ(tiles[20].route, "/admin/reports/detail/stock");
  // Stock is worded differently because its balance is the present one; only the quantity sold
  // follows the chosen dates.
  EXPECT_EQ(tiles[20].subtitle, "คงเหลือปัจจุบัน · จำนวนขายตามวันที่");
  EXPECT_EQ(tiles[19].subtitle, "เลือกวัน/ช่วงวันที่ · ค้นหา · Export CSV");
  EXPECT_EQ(tiles[21].route, "/admin/reports/sales");
  EXPECT_EQ(tiles[29].route, "/admin/tax-buyers");
  for (const ReportHubEntry& tile : tiles) EXPECT_EQ(tile.route.find("afterSales"), std::string::npos);
}

TEST_F(ReportPagesTest, HubTilesPushTheirReportAndTheBackButtonGoesToTheBackOffice) {
  world.signIn();
  world.open("/admin/reports");
  auto* dashboard = world.visible<AdminHubTile>("reports_sales_dashboard");
  ASSERT_TRUE(dashboard);
  world.harness.click(dashboard);
  // The click above only recorded its route, so the hub is still in the window and its other tiles
  // can be found by title.
  for (AdminHubTile* tile : world.harness.window().findChildren<AdminHubTile*>()) {
    if (tile->title() == "รายงานยอดขาย") world.harness.click(tile);
  }
  EXPECT_EQ(world.pushed, (std::vector<std::string>{"/admin/reports/dashboard", "/admin/reports/sales"}));
  world.harness.click(world.visible<QAbstractButton>("pos_back_button"));
  // Going back is recorded in `went` and opening a report in `pushed`, so the two kinds of
  // navigation are told apart.
  EXPECT_EQ(world.went, (std::vector<std::string>{"/admin"}));
  world.harness.resize({390, 844});
  world.settleFor(2);
  world.harness.savePng("reports_hub_390x844");
  world.harness.resize({1280, 720});
  world.settleFor(2);
  world.harness.savePng("reports_hub_1280x720");
}

TEST_F(ReportPagesTest, StaffWithoutTheReportsRightLandOnTheTill) {
  world.signIn(StaffRole::cashier);
  // Takes away just the one right and keeps the others, so the redirect can be due only to the
  // reports right.
  StaffPermissionSet withoutReports = allStaffPermissions();
  withoutReports.erase(StaffPermission::reports);
  world.hub.staffPermissionsProvider().set(withoutReports);
  for (const char* location : {"/admin/reports", "/admin/reports/sales", "/admin/reports/detail/daily"}) {
    world.open(location);
    EXPECT_EQ(world.resolved->location.path, "/till") << location;
  }
}

TEST_F(ReportPagesTest, TheOverviewShowsThePeriodsProductFiguresAndCredit) {
  world.signIn();
  sellAMonth();
  // A bill with nothing but a service line. It stays out of the 40 product bills and appears as
  // the 300 baht in the service note.
  Sale topUp = reportSale("svc", pagesShopTime(9, 12), {reportLine("svc_topup", "เติมเงิน AIS", 1, 300)});
  world.sell(topUp);
  Sale voided = reportSale("void", pagesShopTime(9, 13), {reportLine("p_0", "น้ำดื่ม", 1, 15)});
  voided.status = SaleStatus::voided;
  world.sell(voided);
  std::vector<Member> members;
  // 25 members with credit from 100 to 124. The card lists 20 of them and sums up the other five
  // in the line checked below.
  for (int i = 0; i < 25; ++i) {
    members.push_back(Member{.id = "m_" + std::to_string(i),
                             .storeId = ReportPagesWorld::kShop,
                             .phone = "08100000" + std::to_string(10 + i),
                             .name = "สมาชิก " + std::to_string(i),
                             .creditBalance = 100.0 + i});
  }
  world.hub.membersProvider.set(members);
  AdminSalesOverviewPage* page = overview();
  ASSERT_TRUE(page->figures());
  EXPECT_EQ(page->figures()->bills, 40);
  EXPECT_EQ(cardValue("จำนวนบิล (ยกเลิก 1)"), "40");
  // The 40 product bills and the top-up wait for sync, which makes 41. The voided bill is not
  // counted here but in the brackets of the bill card's label.
  EXPECT_EQ(cardValue("รอซิงก์"), "41");
  EXPECT_EQ(world.visible<QLabel>("overview_service_note")->text(),
            "ไม่รวมบริการหน้าร้าน 300 บาท (เติมเงิน / โอน / ชำระบิล) — ไม่นำไปยื่นภาษี");
  EXPECT_EQ(world.visible<QLabel>("overview_credit_more")->text(), "… และอีก 5 คน");
  EXPECT_EQ(page->figures()->days.size(), 10u);  // 1 to 10 March, the month so far
  EXPECT_TRUE(world.visible<QWidget>("overview_period_chart"));
  world.harness.savePng("sales_overview_1280x720");
  world.saveFullPage("sales_overview_full_1280");
  world.harness.resize({390, 844});
  world.settleFor(4);
  world.harness.savePng("sales_overview_390x844");
}

// A clock that can be made to fail, for a report whose build throws.
class FailingClock : public Clock {
 public:
  // Keeps a reference and not a copy, so time set on the real clock shows through, and the real
  // clock must outlive this one.
  explicit FailingClock(const Clock& real) : real_(real) {}
  // While `failing` is set the call throws, and the text of the exception is what the page is
  // expected to show.
  DateTime now() const override {
    if (failing) throw std::runtime_error("อ่านเวลาเครื่องไม่ได้");
    return real_.now();
  }
  bool failing = false;

 private:
  const Clock& real_;
};

TEST_F(ReportPagesTest, AFailedBuildShowsItsMessageKeepsTheWayBackAndAGoodOneReplacesIt) {
  world.signIn();
  sellAMonth();
  FailingClock clock(world.cloud.clock);
  const ReportPageServices base = world.services();
  // The page is put together by hand because world.open() would not give it this clock. The other
  // services are the world's own, so navigation and dialogs are still recorded.
  auto* page = new AdminSalesOverviewPage({.shared = base.shared,
                                           .access = base.access,
                                           .stores = base.stores,
                                           .reports = base.reports,
                                           .scheduler = base.scheduler,
                                           .clock = clock,
                                           .logger = base.logger,
                                           .files = base.files,
                                           .go = base.go,
                                           .push = base.push});
  // Set after the page is constructed and before it is mounted, so the failure falls in the
  // report's build.
  clock.failing = true;
  world.harness.mount(page);
  ASSERT_TRUE(world.runUntil([&] { return world.visible<QLabel>("overview_failed") != nullptr; }));
  EXPECT_EQ(world.visible<QLabel>("overview_failed")->text(), "เปิดรายงานไม่สำเร็จ");
  EXPECT_EQ(world.visible<QLabel>("overview_failed_message")->text(), "อ่านเวลาเครื่องไม่ได้");
  // A failed build leaves no figures and no cards, so old or half-finished numbers cannot stand
  // beside the message.
  EXPECT_FALSE(page->figures());
  EXPECT_FALSE(world.visible<QWidget>("overview_cards"));
  EXPECT_EQ(page->findChild<PosChromeAppBar*>()->titleLabel()->text(), "รายงานยอดขาย");
  world.harness.resize({390, 844});
  world.settleFor(2);
  world.harness.savePng("sales_overview_failed_390x844");
  world.harness.click(world.visible<QAbstractButton>("pos_back_button"));
  EXPECT_EQ(world.went, (std::vector<std::string>{"/admin/reports"}));

  // The next change builds the report again, in place of the failure.
  clock.failing = false;
  // The clock has to work again before this line, because the new period starts a build that reads
  // it.
  world.reports.reportPeriod().set(ReportPeriod::month(CivilDate{2026, 3, 1}));
  ASSERT_TRUE(world.runUntil([&] { return page->figures().has_value() && !page->computing(); }));
  world.settleFor(2);
  EXPECT_EQ(page->figures()->bills, 40);
  // With no voided bill the label has no bracketed count, unlike the one in the overview test
  // above.
  EXPECT_EQ(cardValue("จำนวนบิล"), "40");
  EXPECT_FALSE(world.visible<QLabel>("overview_failed"));
  EXPECT_FALSE(world.visible<QLabel>("overview_failed_message"));
}

TEST_F(ReportPagesTest, APeriodChosenOnOneReportHoldsOnTheNext) {
  world.signIn();
  overview();
  world.harness.window().findChild<ReportPeriodSelector*>()->picker()->selectUnit(ReportPeriodUnit::year);
  world.settleFor(2);
  // Opens the route a second time. The new page's selector must start at the year picked on the
  // first page, which it can know only through the shared period.
  overview();
  EXPECT_EQ(world.harness.window().findChild<ReportPeriodSelector*>()->picker()->period(),
            ReportPeriod::year({2026, 3, 10}));
  EXPECT_EQ(world.visible<QLabel>("report_intro_subtitle")->text(),
            "ภาพรวมยอดขายสินค้า · " + QString::fromStdString(ReportPeriod::year({2026, 3, 10}).label()));
}

TEST_F(ReportPagesTest, ExportingWithoutBillsShowsTheNoticeAndOpensNothing) {
  world.signIn();
  AdminSalesOverviewPage* page = overview();
  Future<void> exported = page->exportCsv();
  world.runUntil([&] { return exported.isDone(); });
  EXPECT_EQ(world.noticeText(), "ยังไม่มีใบเสร็จให้ Export");
  // Depth 1 is the page alone: the choice of export was never opened on top of it.
  EXPECT_EQ(world.harness.navigator().depth(), 1);
}

TEST_F(ReportPagesTest, TheExportSavesThroughTheDialogAndACancelShowsNoNotice) {
  world.signIn();
  sellAMonth();
  AdminSalesOverviewPage* page = overview();
  // The cancelled run comes first, so no notice from a successful save can be on screen when the
  // empty text is checked. The cancel is scripted for one request, and the second pass saves.
  for (const bool cancel : {true, false}) {
    if (cancel) world.dialogs.answerSave(testing::ScriptedFileDialogs::Cancel{});
    Future<void> exported = page->exportCsv();
    // exportCsv() asks which file is wanted and its future stays open until a choice is clicked,
    // so the test waits for the button first and for the future after that.
    world.runUntil([&] { return world.visible<QPushButton>("overview_export_receipts") != nullptr; });
    world.harness.click(world.visible<QPushButton>("overview_export_receipts"));
    world.runUntil([&] { return exported.isDone(); });
    world.settleFor(2);
    EXPECT_FALSE(exported.hasError());
    EXPECT_EQ(world.noticeText(), cancel ? "" : "Export สรุปใบเสร็จแล้ว 40 ใบ");
  }
  ASSERT_EQ(world.dialogs.written().size(), 1u);
  const std::string& name = world.dialogs.written().front().suggestedName;
  // Only the start is compared: the report's name and the first and last day of the period. What
  // follows is the time stamp, which has its own test below.
  EXPECT_EQ(name.rfind("sales-receipts-20260301-20260310-", 0), 0u) << name;
  EXPECT_EQ(name.substr(name.size() - 4), ".csv");
}

TEST_F(ReportPagesTest, TheServicesFileReadsBackQuotedAndGuardedAndACancelShowsNoNotice) {
  world.signIn();
  // One bill mixes a transfer, its fee and a coffee. The services report should take 500 and 15,
  // making 515, and leave out the 35 for the coffee. The quotes, the leading equals sign and the
  // comma in the seller's name are there to test the file's escaping.
  Sale transfer =
      reportSale("R-7", pagesShopTime(5, 9, 30),
                 {reportLine("svc_transfer_1", "=โอน \"ด่วน\"", 1, 500),
                  reportLine("svc_fee_transfer_1", "ค่าธรรมเนียม", 1, 15), reportLine("p_1", "กาแฟเย็น", 1, 35)});
  transfer.soldBy = "แก้ว, สาขา 2";
  world.sell(transfer);
  world.sell(reportSale("R-8", pagesShopTime(6, 10), {reportLine("svc_topup_1", "เติมเงิน AIS", 1, 100)}));
  auto* page = static_cast<AdminShopServicesReportPage*>(world.open("/admin/reports/shop-services"));
  world.runUntil([&] { return page->rows().size() == 2 && !page->computing(); });
  world.settleFor(2);
  world.harness.savePng("shop_services_1280x720");
  // Two rows get a list as high as they are: no blank box under them.
  auto* list = page->findChild<QListView*>("services_list");
  ASSERT_TRUE(list);
  const QRect last = list->visualRect(list->model()->index(1, 0));
  // The space left under the second row may be no more than twice the list's spacing plus two
  // pixels.
  EXPECT_GE(last.bottom() + 2 * list->spacing() + 2, list->viewport()->height());
  // Filtering by transfer leaves R-7 and drops the top-up, so the export below holds one row: it
  // writes what the page shows.
  world.harness.click(world.visible<QAbstractButton>("services_kind_transfer"));
  world.runUntil([&] { return page->rows().size() == 1 && !page->computing(); });
  for (const bool cancel : {true, false}) {
    if (cancel) world.dialogs.answerSave(testing::ScriptedFileDialogs::Cancel{});
    Future<void> exported = page->exportCsv();
    world.runUntil([&] { return exported.isDone(); });
    world.settleFor(2);
    EXPECT_EQ(world.noticeText(), cancel ? "" : "Export แล้ว 1 รายการ");
  }
  ASSERT_EQ(world.dialogs.written().size(), 1u);
  const FileSaveRequest& file = world.dialogs.written().front();
  EXPECT_EQ(file.suggestedName.rfind("shop-services-20260301-20260310-", 0), 0u) << file.suggestedName;
  // The leading equals sign gets an apostrophe before it, so a spreadsheet takes the cell as text
  // and not as a formula. Inner double quotes become single ones, and fields that hold quotes or a
  // comma are wrapped in double quotes. The match begins after the date columns.
  EXPECT_NE(file.bytes.find(",R-7,โอนเงิน,\"'=โอน 'ด่วน' · ค่าธรรมเนียม\",500.00,15.00,515.00,\"แก้ว, สาขา 2\"\n"),
            std::string::npos)
      << file.bytes;
  world.harness.resize({390, 844});
  world.settleFor(4);
  world.harness.savePng("shop_services_390x844");
}

// After 17:00 UTC the shop's evening is past midnight: both exports stamp
// the local day and time, as the other reports' files do.
TEST_F(ReportPagesTest, ExportFileNamesStampTheLocalTimePastMidnightUtc) {
  testing::ScopedTimeZone bangkok("Asia/Bangkok");
  world.signIn();
  // One bill with a service line and a product line gives both exports something to write.
  world.sell(reportSale("R-1", pagesShopTime(5, 9),
                        {reportLine("svc_topup_1", "เติมเงิน AIS", 1, 100), reportLine("p_1", "กาแฟเย็น", 1, 35)}));
  // 18:05 UTC on 10 March is 01:05 on 11 March in Bangkok, hence the stamp 20260311-0105. The
  // clock is moved before the pages are opened.
  world.cloud.clock.set(DateTime::utc(2026, 3, 10, 18, 5));
  AdminSalesOverviewPage* page = overview();
  Future<void> exported = page->exportCsv();
  world.runUntil([&] { return world.visible<QPushButton>("overview_export_lines") != nullptr; });
  world.harness.click(world.visible<QPushButton>("overview_export_lines"));
  world.runUntil([&] { return exported.isDone(); });
  auto* services = static_cast<AdminShopServicesReportPage*>(world.open("/admin/reports/shop-services"));
  world.runUntil([&] { return services->rows().size() == 1 && !services->computing(); });
  Future<void> servicesExported = services->exportCsv();
  world.runUntil([&] { return servicesExported.isDone(); });
  const auto& files = world.dialogs.written();
  ASSERT_EQ(files.size(), 2u);
  const std::string stamp = "-20260311-0105.csv";
  for (const FileSaveRequest& file : files) {
    // Compares just the end of the name, since the two reports begin theirs differently. The files
    // stand in the order they were saved: lines first, then services.
    EXPECT_EQ(file.suggestedName.substr(file.suggestedName.size() - stamp.size()), stamp) << file.suggestedName;
  }
  EXPECT_EQ(files[0].suggestedName.rfind("sales-lines-", 0), 0u) << files[0].suggestedName;
  EXPECT_EQ(files[1].suggestedName.rfind("shop-services-", 0), 0u) << files[1].suggestedName;
}

// A bill just after the shop's midnight, stored as the till stores it
// (device time) and as the cloud gives it back (UTC), keeps its shop day and
// time on the profit page and in the exported lines whatever the device's zone.
TEST_F(ReportPagesTest, ProfitRowsAndExportedLinesShowShopTimeOnEveryDeviceZone) {
  world.signIn();
  // Both moments lie on 9 March in UTC, at 17:30 and 17:40, and on 10 March at the shop. One is
  // held as UTC and the other as local time, so a page that printed a bill's time as stored would
  // get at least one wrong.
  world.sell(reportSale("R-utc", pagesShopTime(10, 0, 30).toUtc(), {reportLine("p_1", "กาแฟเย็น", 1, 35)}));
  world.sell(reportSale("R-local", pagesShopTime(10, 0, 40).toLocal(), {reportLine("p_1", "กาแฟเย็น", 1, 35)}));
  for (const char* zone : {"UTC", "Asia/Bangkok"}) {
    // Lasts for one pass of the loop, so the pages are opened and the file is written under the
    // zone being tested.
    testing::ScopedTimeZone device(zone);
    auto* profit = static_cast<AdminSalesProfitPage*>(world.open("/admin/reports/profit"));
    world.runUntil([&] { return profit->figures().receipts.size() == 2 && !profit->computing(); });
    ReportTileModel& tiles = world.visible<ReportTileList>("profit_receipts")->tiles();
    ASSERT_EQ(tiles.rowCount(), 2) << zone;
    // Newest first, so the 00:40 bill is on top.
    EXPECT_EQ(tiles.tile(0).subtitle, "10/3/2026 00:40 · 1 รายการ") << zone;
    EXPECT_EQ(tiles.tile(1).subtitle, "10/3/2026 00:30 · 1 รายการ") << zone;

    Future<void> exported = overview()->exportCsv();
    world.runUntil([&] { return world.visible<QPushButton>("overview_export_lines") != nullptr; });
    world.harness.click(world.visible<QPushButton>("overview_export_lines"));
    world.runUntil([&] { return exported.isDone(); });
    // Each pass adds a file, so the last one belongs to the present zone.
    const std::string& csv = world.dialogs.written().back().bytes;
    // The line break in front ties the match to the start of a row, so the date, time and bill
    // number must be its first three fields.
    EXPECT_NE(csv.find("\n10/03/2026,00:40,R-local,"), std::string::npos) << zone << "\n" << csv;
    EXPECT_NE(csv.find("\n10/03/2026,00:30,R-utc,"), std::string::npos) << zone << "\n" << csv;
  }
}

TEST_F(ReportPagesTest, AnExportOfNoServicesShowsTheNotice) {
  world.signIn();
  auto* page = static_cast<AdminShopServicesReportPage*>(world.open("/admin/reports/shop-services"));
  world.runUntil([&] { return !page->computing(); });
  Future<void> exported = page->exportCsv();
  world.runUntil([&] { return exported.isDone(); });
  EXPECT_EQ(world.noticeText(), "ยังไม่มีรายการบริการในช่วงนี้");
  // The notice comes in place of the dialog: no save was asked for at all.
  EXPECT_EQ(world.dialogs.saveRequests(), 0);
}

TEST_F(ReportPagesTest, AnOpenReceiptStaysOpenThroughSearchAndPeriodChanges) {
  world.signIn();
  sellAMonth();
  auto* page = static_cast<AdminSalesProfitPage*>(world.open("/admin/reports/profit"));
  world.runUntil([&] { return page->figures().receipts.size() == 40 && !page->computing(); });
  EXPECT_EQ(world.visible<QLabel>("profit_heading")->text(), "รายละเอียดตามใบเสร็จ");
  // Takes a copy of the id, because the figures it comes from are replaced by each new build.
  const std::string first = page->figures().receipts.front().sale->id;
  // Rows are toggled by position but remembered by bill id. Position 0 may be another bill after a
  // rebuild, while the id still names the same one.
  page->toggle(0);
  EXPECT_TRUE(page->isOpen(first));
  world.settleFor(2);
  world.harness.savePng("sales_profit_1280x720");
  // A search that matches nothing removes the open receipt from the list, so its open state has to
  // survive without a row to hold it.
  world.visible<QLineEdit>("profit_search")->setText("ไม่มีสินค้านี้");
  world.runUntil([&] { return page->figures().receipts.empty() && !page->computing(); });
  EXPECT_EQ(world.visible<QLabel>("profit_heading")->text(), "ยังไม่มีใบเสร็จในช่วงนี้");
  world.visible<QLineEdit>("profit_search")->clear();
  world.reports.reportPeriod().set(ReportPeriod::year({2026, 3, 10}));
  // The figures were empty until now, so 40 receipts can only come from a build made after the
  // search was cleared. The year takes in all the bills of March.
  world.runUntil([&] { return page->figures().receipts.size() == 40 && !page->computing(); });
  EXPECT_TRUE(page->isOpen(first));
  world.harness.resize({390, 844});
  world.settleFor(4);
  world.harness.savePng("sales_profit_390x844");
}

}  // namespace
}  // namespace tamberlo
