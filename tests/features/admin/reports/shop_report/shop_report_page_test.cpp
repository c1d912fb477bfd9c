/*
 * Checks the shop report page from outside: bills are sold into a simulated shop, the page is
 * opened by its location, and the visible widgets and the page's counters are read back. A plain
 * table of cases pins the paging arithmetic; the page tests cover search, the pager, cell sizing,
 * the item dialog and the CSV export. The fixture's world holds the sales, the window and the file
 * dialogs, so a test signs in first and sells before it opens a report. The page works
 * asynchronously: a check after a search or a page change must wait until the page is no longer
 * busy.
 */
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <QToolButton>

#include "features/admin/reports/shop_report/shop_report_search.hpp"
#include "tests/features/admin/reports/report_pages_world.hpp"

namespace tamberlo {
namespace {

using testing::reportLine;
using testing::ReportPagesWorld;
using testing::reportSale;

TEST(ShopReportPagingTest, PagesOfFiftyClampTheIndex) {
  struct Case {
    size_t rows;
    size_t index;
    size_t pages;
    size_t shown;
    size_t first;
    size_t count;
  };
  // Each row gives rows and asked index, then the expected pages, shown index, first row and
  // count. 120 rows at index 2 give the third page, starting at row 100 with 20 left. 30 rows at
  // index 2 fall back to page 0, and no rows at all still make one empty page.
  const Case cases[] = {
      {120, 0, 3, 0, 0, 50}, {120, 2, 3, 2, 100, 20}, {30, 2, 1, 0, 0, 30}, {0, 0, 1, 0, 0, 0}, {100, 5, 2, 1, 50, 50}};
  for (const Case& c : cases) {
    const ShopReportPaging p = shopReportPaging(c.rows, c.index);
    EXPECT_EQ(p.pages, c.pages) << c.rows;
    EXPECT_EQ(p.shown, c.shown) << c.rows;
    EXPECT_EQ(p.first, c.first) << c.rows;
    EXPECT_EQ(p.count, c.count) << c.rows;
  }
}

class ShopReportPageTest : public ::testing::Test {
 protected:
  // 120 bills in the month so far; every tenth is 1,250 baht of rice.
  void sell120() {
    // i = 0, 10, ... 110 give 12 rice bills, the other 108 hold water and eggs; the tests below
    // rely on both counts. Days run from 1 to 9 March and hours from 02 to 11 UTC.
    for (int i = 0; i < 120; ++i) {
      const DateTime at = DateTime::utc(2026, 3, 1 + i % 9, 2 + i % 10, i % 60);
      world.sell(reportSale(
          "b" + std::to_string(1000 + i), at,
          i % 10 == 0 ? std::vector<CartLine>{reportLine("p_rice", "ข้าวหอมมะลิ", 1, 1250)}
                      : std::vector<CartLine>{reportLine("p_w", "น้ำดื่ม", 2, 10), reportLine("p_egg", "ไข่ไก่", 1, 45)}));
    }
  }
  // Waits for a row as well as for an idle page, because a page that has not begun loading is idle
  // too. It therefore needs at least one sale in the report.
  AdminShopReportPage* open(const std::string& location) {
    auto* page = static_cast<AdminShopReportPage*>(world.open(location));
    world.runUntil([&] { return page->searchedRows() > 0 && !page->busy(); });
    world.settleFor(2);
    return page;
  }
  // Setting the text starts the search, and its rows arrive later; counts read before the page is
  // idle could belong to the previous search.
  void search(AdminShopReportPage* page, const QString& text) {
    world.visible<QLineEdit>("shop_report_search")->setText(text);
    world.runUntil([&] { return !page->busy(); });
    world.settleFor(1);
  }

  ReportPagesWorld world;
};

// Goes through the world directly, since nothing is sold here and the fixture's open waits for a
// first row.
TEST_F(ShopReportPageTest, AnUnknownKindShowsTheDailyReport) {
  world.signIn();
  auto* page = static_cast<AdminShopReportPage*>(world.open("/admin/reports/detail/nosuchkind"));
  ASSERT_TRUE(page);
  EXPECT_EQ(page->kind(), ShopReportKind::daily);
  auto* after = static_cast<AdminShopReportPage*>(world.open("/admin/reports/detail/afterSales"));
  EXPECT_EQ(after->kind(), ShopReportKind::afterSales);
}

TEST_F(ShopReportPageTest, SearchAndPagerOver120Rows) {
  world.signIn();
  sell120();
  AdminShopReportPage* page = open("/admin/reports/detail/receipts");
  EXPECT_EQ(page->searchedRows(), 120u);
  auto* previous = world.visible<QToolButton>("shop_report_previous");
  auto* next = world.visible<QToolButton>("shop_report_next");
  EXPECT_FALSE(previous->isEnabled());
  EXPECT_EQ(world.visible<QLabel>("shop_report_page")->text(), "หน้า 1 / 3");
  EXPECT_EQ(world.visible<QTableWidget>("shop_report_table")->rowCount(), 50);
  world.harness.savePng("shop_report_receipts_1280x720");
  world.harness.click(next);
  world.runUntil([&] { return !page->busy(); });
  world.settleFor(1);
  world.harness.click(next);
  world.runUntil([&] { return !page->busy(); });
  world.settleFor(1);
  EXPECT_EQ(world.visible<QLabel>("shop_report_page")->text(), "หน้า 3 / 3");
  EXPECT_EQ(world.visible<QTableWidget>("shop_report_table")->rowCount(), 20);
  EXPECT_FALSE(next->isEnabled());
  EXPECT_TRUE(previous->isEnabled());
  // The spaces around the text are ignored, and the amount is found as it is written with its
  // comma: 12 of the 120 bills.
  search(page, "  1,250 ");
  EXPECT_EQ(page->searchedRows(), 12u);
  EXPECT_EQ(page->paging().shown, 0u);  // a new search starts on page 1
  EXPECT_EQ(world.visible<QLabel>("shop_report_count")->text().left(13), "พบ 12 รายการ ");
  // A page chosen before a search's rows arrive is a page of those rows.
  world.visible<QLineEdit>("shop_report_search")->setText("น้ำดื่ม");
  // Called without waiting, while the search is still pending. The 108 water bills make pages of
  // 50, 50 and 8, so index 1 must come out as page 2 of 3 and must not be lost when the rows
  // arrive.
  page->showPage(1);
  world.runUntil([&] { return !page->busy(); });
  world.settleFor(1);
  EXPECT_EQ(page->searchedRows(), 108u);
  EXPECT_EQ(world.visible<QLabel>("shop_report_page")->text(), "หน้า 2 / 3");
  search(page, "ไม่มีแบบนี้");
  EXPECT_EQ(page->searchedRows(), 0u);
  EXPECT_TRUE(world.visible<QLabel>("shop_report_empty"));
  EXPECT_FALSE(world.harness.window().findChild<QToolButton*>("shop_report_export")->isEnabled());
}

// The table is sized from a few measured cells; it must come out as sizing
// every column and row to its contents (kept to 280 and 48 px) does, over
// short, Thai, wrapping and many-line cells, on both kinds of table.
TEST_F(ShopReportPageTest, TheTableIsSizedAsToItsContents) {
  world.signIn();
  const std::vector<std::vector<CartLine>> bills = {
      {reportLine("p_w", "น้ำดื่ม", 2, 10)},
      {reportLine("p_long",
                  "ข้าวหอมมะลิตราฉัตรทองถุงใหญ่พิเศษ ห้ากิโลกรัม สำหรับร้านค้าส่งและร้านอาหาร คัดพิเศษจากทุ่งกุลาร้องไห้ หอมนุ่มทุกเม็ด", 1,
                  1250)},
      {reportLine("p_w", "น้ำดื่ม", 2, 10), reportLine("p_egg", "ไข่ไก่", 1, 45),
       reportLine("p_x", "Xyz long latin name", 3, 7)},
      {reportLine("p_egg", "ไข่ไก่", 12, 45.5), reportLine("p_rice", "ข้าว", 1, 123456.75)}};
  // Twelve bills over four baskets, so each basket comes three times.
  for (int i = 0; i < 12; ++i) {
    world.sell(
        reportSale("b" + std::to_string(500 + i), DateTime::utc(2026, 3, 1 + i % 9, 3, i), bills[i % bills.size()]));
  }
  for (const char* location : {"/admin/reports/detail/receipts", "/admin/reports/detail/daily"}) {
    open(location);
    auto* table = world.visible<QTableWidget>("shop_report_table");
    ASSERT_TRUE(table) << location;
    ASSERT_GT(table->rowCount(), 0) << location;
    // The page's own sizes are copied first, because the resize calls below overwrite them in the
    // same table.
    std::vector<int> widths;
    std::vector<int> heights;
    for (int c = 0; c < table->columnCount(); ++c) widths.push_back(table->columnWidth(c));
    for (int r = 0; r < table->rowCount(); ++r) heights.push_back(table->rowHeight(r));
    table->resizeColumnsToContents();
    for (int c = 0; c < table->columnCount(); ++c) {
      // Columns are capped before the rows are measured: a wrapped cell's height depends on its
      // column's width, so a column left wider than 280 would give rows that are too low.
      table->setColumnWidth(c, std::min(280, table->columnWidth(c)));
      EXPECT_EQ(widths[c], table->columnWidth(c)) << location << " column " << c;
    }
    table->resizeRowsToContents();
    for (int r = 0; r < table->rowCount(); ++r) {
      EXPECT_EQ(heights[r], std::min(48, table->rowHeight(r))) << location << " row " << r;
    }
  }
}

TEST_F(ShopReportPageTest, TheItemListOpensInADialogTitledWithItsReceipt) {
  world.signIn();
  sell120();
  open("/admin/reports/detail/receipts");
  auto* table = world.visible<QTableWidget>("shop_report_table");
  // Columns are looked up by their header text, so the test survives a new column order. -1 stands
  // for a header not found and stops the test before a cell is read.
  int items = -1;
  int receipt = -1;
  for (int c = 0; c < table->columnCount(); ++c) {
    if (table->horizontalHeaderItem(c)->text() == "รายการสินค้า / บริการ") items = c;
    if (table->horizontalHeaderItem(c)->text() == "เลขที่ใบเสร็จ") receipt = c;
  }
  ASSERT_GE(items, 0);
  ASSERT_GE(receipt, 0);
  EXPECT_EQ(table->item(0, items)->toolTip(), "ดูรายการครบทั้งบิล");
  const QString number = table->item(0, receipt)->text();
  // The signal is emitted directly, which spares the test from finding the cell's place on screen.
  emit table->cellClicked(0, items);
  world.settleFor(3);
  QWidget* dialog = world.visible<QWidget>("shop_report_items");
  ASSERT_TRUE(dialog);
  bool titled = false;
  for (QLabel* label : dialog->findChildren<QLabel*>()) titled = titled || label->text() == "รายการในใบเสร็จ " + number;
  EXPECT_TRUE(titled);
  // Eggs are in the 108 bills without rice, so the first row has to be one of those.
  EXPECT_TRUE(world.visible<QPlainTextEdit>("shop_report_items_text")->toPlainText().contains("ไข่ไก่"));
  world.harness.savePng("shop_report_receipts_dialog_1280x720");
  world.harness.click(world.visible<QWidget>("shop_report_items_close"));
  world.settleFor(3);
  EXPECT_FALSE(world.visible<QWidget>("shop_report_items"));
}

TEST_F(ShopReportPageTest, TheExportHoldsEverySearchedRowOnEveryPage) {
  world.signIn();
  sell120();
  AdminShopReportPage* page = open("/admin/reports/detail/receipts");
  search(page, "น้ำดื่ม");
  ASSERT_EQ(page->searchedRows(), 108u);
  Future<void> exported = page->exportCsv();
  world.runUntil([&] { return exported.isDone(); });
  world.settleFor(2);
  ASSERT_EQ(world.dialogs.written().size(), 1u);
  const FileSaveRequest& file = world.dialogs.written().front();
  EXPECT_EQ(file.suggestedName, "report-receipts-20260301-20260310.csv");
  // Starts at 1 because the rows are separated by line ends and the last row has none: a header
  // and 108 rows hold 108 separators, which makes 109 lines.
  size_t lines = 1;
  for (size_t at = file.bytes.find("\r\n"); at != std::string::npos; at = file.bytes.find("\r\n", at + 2)) ++lines;
  EXPECT_EQ(lines, 1u + 108u);
  // The rice bills do not match the search, so their item name must be missing from the file.
  EXPECT_EQ(file.bytes.find("ข้าวหอมมะลิ"), std::string::npos);
  EXPECT_EQ(world.noticeText(), "Export 108 รายการแล้ว");
  world.harness.resize({390, 844});
  world.settleFor(4);
  world.harness.savePng("shop_report_receipts_390x844");
}

}  // namespace
}  // namespace tamberlo
