/*
 * Checks the page that summarises voided bills and credit notes: its count line, paging, kind
 * filter, export menu, refusal without rights, and its look at two window sizes. Voided bills are
 * queued in a simulated shop, then the page is built on that shop's services and mounted, and it
 * loads its summary asynchronously. Hence nothing may be read before the summary is there. The
 * period shown is 1 to 5 March 2026, and the bills are dated 2 March so that they fall inside it.
 * Paging and the filter change what is listed, while the summary behind them stays whole.
 */
#include "features/admin/reports/tax/sales_adjustment_summary_page.hpp"

#include <gtest/gtest.h>

#include <QLabel>
#include <QMenu>
#include <QTableWidget>
#include <QToolButton>

#include "app/hub_page_parts.hpp"
#include "app/shop_services_composition.hpp"
#include "app/staff_access_over.hpp"
#include "tests/features/admin/back_office_tax_world.hpp"
#include "tests/support/sale_queue_world.hpp"

namespace tamberlo {
namespace {

using testing::BackOfficeTaxWorld;

// A higher i means a higher receipt number and a later sale, one minute apart from 03:00 UTC, so
// the order of the documents can be told from their numbers. For i = 119 this gives INV-1119 at
// 04:59.
Sale voidedBill(int i) {
  Sale sale = testing::sampleSale("v" + std::to_string(i), BackOfficeTaxWorld::kShop);
  sale.receiptNo = "INV-" + std::to_string(1000 + i);
  sale.createdAt = DateTime::utc(2026, 3, 2, 3).add(std::chrono::minutes(i));
  sale.status = SaleStatus::voided;
  sale.cancelReason = "ลูกค้าเปลี่ยนใจ";
  sale.stockApplied = true;
  return sale;
}

class AdjustmentSummaryPageTest : public ::testing::Test {
 protected:
  void add(const std::vector<Sale>& sales) {
    // The queue is hydrated for the shop before the first sale goes in, and each enqueue is waited
    // for, so the bills are in place when the page opens.
    w.harness.waitFor(w.hub.saleQueueProvider().hydrate(BackOfficeTaxWorld::kShop));
    for (const Sale& sale : sales) w.harness.waitFor(w.hub.saleQueueProvider().enqueue(sale));
  }
  SalesAdjustmentSummaryPage* open() {
    // The member is set before settle() runs, because settle() reads the summary through it.
    page = new SalesAdjustmentSummaryPage({.shared = w.hub,
                                           .access = staffAccessOver(w.hub),
                                           .reports = w.reports,
                                           .scheduler = w.harness.scheduler(),
                                           .clock = w.clock,
                                           .files = w.files(),
                                           .leave = [] {}},
                                          std::nullopt, "");
    w.harness.mount(page);
    settle();
    return page;
  }
  // A null summary means that the figures are still being computed. The further settling lets the
  // widgets catch up with them.
  void settle() {
    w.settleUntil([this] { return page->summary() != nullptr; });
    w.settleFor(3);
  }
  void search(const QString& text) {
    // The text goes in through the search field itself, so the field's link to the page is tested
    // too.
    w.type("adjustments-search", text);
    settle();
  }

  BackOfficeTaxWorld w;
  SalesAdjustmentSummaryPage* page = nullptr;
};

TEST_F(AdjustmentSummaryPageTest, OneHundredTwentyDocumentsMakeThreePagesAndTheLastPageIsClampedAtDisplay) {
  std::vector<Sale> sales;
  for (int i = 0; i < 120; ++i) sales.push_back(voidedBill(i));
  add(sales);
  open();
  EXPECT_EQ(w.textOf("adjustments-count"), "พบ 120 รายการ · 01/03/2026 – 05/03/2026");
  EXPECT_EQ(w.textOf("adjustments-page"), "หน้า 1 / 3");
  EXPECT_EQ(page->documentsTable()->rowCount(), 50);
  // The list is sorted by time, newest first, so i = 119 leads although it was added last.
  EXPECT_EQ(page->documentsTable()->item(0, 1)->text(), "INV-1119") << "newest first";
  // The index counts from 0, so 2 is the third page, with the 20 documents left after two pages of
  // 50. The label is read without settling: the page must redraw within the call.
  page->setPage(2);
  EXPECT_EQ(w.textOf("adjustments-page"), "หน้า 3 / 3");
  EXPECT_EQ(page->documentsTable()->rowCount(), 20);
  EXPECT_EQ(page->documentsTable()->item(0, 4)->text(), page->documentsTable()->item(0, 1)->text())
      << "a voided bill refers to itself";

  // The test does not go back to the first page before searching. Whatever index the page holds, a
  // single document has to show as page 1 of 1 with its row, not as an empty third page.
  search("INV-1005");  // matches one document only
  EXPECT_EQ(w.textOf("adjustments-page"), "หน้า 1 / 1");
  EXPECT_EQ(page->documentsTable()->rowCount(), 1);
}

TEST_F(AdjustmentSummaryPageTest, TheCreditsFilterOverVoidsOnlyKeepsTheFiguresAndTheTaxExport) {
  add({voidedBill(1), voidedBill(2)});
  open();
  // There are two voids and no credit note, so this filter empties the list but not the summary.
  page->setKind("credits");
  EXPECT_EQ(w.textOf("adjustments-count"), "พบ 0 รายการ · 01/03/2026 – 05/03/2026");
  EXPECT_TRUE(w.find<QLabel>("adjustments-empty")->isVisible());
  auto* exportButton = w.find<QToolButton>("adjustments-export");
  EXPECT_TRUE(exportButton->isEnabled()) << "the summary has documents whatever the filter";
  // The menu is never opened on screen; emitting its signal lets the entries be brought up to date
  // before they are read.
  emit exportButton->menu()->aboutToShow();
  const QList<QAction*> items = exportButton->menu()->actions();
  // Stops the test here if an entry is missing, since the lines below index both.
  ASSERT_EQ(items.size(), 2);
  EXPECT_EQ(items[0]->text(), "เอกสารตามตัวกรอง 0 รายการ");
  EXPECT_FALSE(items[0]->isEnabled());
  EXPECT_TRUE(items[1]->isEnabled());
  // The second entry exports the tax summary, which ignores the filter and so works with an empty
  // list. The file name carries the period's first and last day.
  items[1]->trigger();
  w.settleFor(2);
  ASSERT_EQ(w.downloads.size(), 1u);
  EXPECT_EQ(w.downloads[0].first, "sales-adjustments-tax-20260301-20260305.csv");
  EXPECT_EQ(page->summary()->cancelled().size(), 2u) << "the figures still count the voids";
}

// Unlike an empty filter result, a summary with no documents at all leaves nothing to export.
TEST_F(AdjustmentSummaryPageTest, NoDocumentDisablesTheExport) {
  open();
  EXPECT_EQ(w.textOf("adjustments-count"), "พบ 0 รายการ · 01/03/2026 – 05/03/2026");
  EXPECT_FALSE(w.find<QToolButton>("adjustments-export")->isEnabled());
}

TEST_F(AdjustmentSummaryPageTest, WithoutHistoryOrReportRightsOnlyTheRefusalShows) {
  open();
  // The rights change while the page is open. With orders alone the content and the export button
  // must disappear at once, not just at the next opening.
  w.hub.staffPermissionsProvider().set({StaffPermission::orders});
  w.harness.settle();
  EXPECT_TRUE(w.find<QLabel>("adjustments-refused")->isVisible());
  EXPECT_FALSE(w.find<QWidget>("adjustments-scroll")->isVisible());
  EXPECT_FALSE(w.find<QToolButton>("adjustments-export")->isVisible());
  // The history right by itself is enough to bring the content back, on the same page object.
  w.hub.staffPermissionsProvider().set({StaffPermission::viewHistory});
  w.harness.settle();
  EXPECT_TRUE(w.find<QWidget>("adjustments-scroll")->isVisible());
}

// Has no shared world, because the window size is known only from the parameter; the test builds
// its own world of that size.
class AdjustmentScreens : public ::testing::TestWithParam<QSize> {};

TEST_P(AdjustmentScreens, ThePage) {
  BackOfficeTaxWorld w(GetParam());
  w.harness.waitFor(w.hub.saleQueueProvider().hydrate(BackOfficeTaxWorld::kShop));
  for (int i = 0; i < 6; ++i) w.harness.waitFor(w.hub.saleQueueProvider().enqueue(voidedBill(i)));
  auto* page = new SalesAdjustmentSummaryPage({.shared = w.hub,
                                               .access = staffAccessOver(w.hub),
                                               .reports = w.reports,
                                               .scheduler = w.harness.scheduler(),
                                               .clock = w.clock,
                                               .files = w.files(),
                                               .leave = [] {}},
                                              std::nullopt, "");
  w.harness.mount(page);
  // The totals are opened by a click, which needs a page that has finished loading; otherwise the
  // picture would show a half-filled page.
  w.settleUntil([&] { return page->summary() != nullptr; });
  w.click("adjustments-totals-toggle");
  w.harness.savePng(QString("adjustments_%1x%2").arg(GetParam().width()).arg(GetParam().height()));
}

// A narrow, tall window and a wide one, each with its own picture file, such as
// adjustments_390x844.
INSTANTIATE_TEST_SUITE_P(Sizes, AdjustmentScreens, ::testing::Values(QSize(390, 844), QSize(1280, 720)));

}  // namespace
}  // namespace tamberlo
