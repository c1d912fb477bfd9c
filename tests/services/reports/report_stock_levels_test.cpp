/*
 * Checks the copy of stock levels that a report takes before it is built. The copy is made over
 * several turns of a manually driven loop, one level for each product of the catalogue, read from
 * the ledger. The stock report is then built from that copy, so later ledger changes do not reach
 * it.
 */
#include "services/reports/report_stock_levels.hpp"

#include <gtest/gtest.h>

#include "platform/async/manual_scheduler.hpp"
#include "services/reports/shop_reports.hpp"
#include "tests/services/reports/report_fixtures.hpp"
#include "tests/support/worker_wait.hpp"

namespace tamberlo {
namespace {

using testing::kReportShop;

std::shared_ptr<const std::vector<Product>> stockedProducts(int count) {
  auto products = std::make_shared<std::vector<Product>>();
  for (int i = 0; i < count; ++i) {
    Product product;
    product.id = "p_" + std::to_string(i);
    product.storeId = kReportShop;
    product.name = "สินค้า " + std::to_string(i);
    product.trackStock = true;
    product.stock = 99;  // the ledger's level wins over the product's own
    products->push_back(std::move(product));
  }
  return products;
}

TEST(ReportStockLevelsTest, TheSnapshotIsTakenInSlicesAndKeepsItsLevelsWhileTheLedgerMoves) {
  ManualScheduler loop;
  const auto products = stockedProducts(12000);
  StockLedger ledger;
  // Even products get the remainder of their number divided by 50, so p_48 holds 48. The odd ones
  // are never set, which is why p_49 reads 0.
  for (int i = 0; i < 12000; i += 2) ledger.set("p_" + std::to_string(i), i % 50);  // odd ones unknown

  Future<std::shared_ptr<const ReportStockLevels>> taking = reportStockLevelsInSlices(loop, ledger, products);
  // This has to be checked before the loop is advanced, since advancing it is what lets the
  // remaining slices run.
  EXPECT_FALSE(taking.isDone()) << "a catalogue this large takes more than one turn";
  ASSERT_TRUE(testing::advanceUntilDone(loop, taking));
  const std::shared_ptr<const ReportStockLevels> levels = taking.get();
  ASSERT_EQ(levels->size(), 12000u);
  EXPECT_EQ(levels->at("p_48"), 48);
  EXPECT_EQ(levels->at("p_49"), 0) << "the ledger reads 0 for what it does not hold";

  ledger.set("p_48", 1);  // a sale after the snapshot
  ShopReportInputs inputs{.shopCode = kReportShop, .products = products, .stockLevels = levels};
  const ShopReportTable stock = ShopReports(std::move(inputs)).build(ShopReportKind::stock);
  bool found = false;
  // Rows are found by product name, not by position. Column 3 holds the level as a figure, so it
  // is compared with 48.0; a count of 48 would be another kind of cell.
  for (const ReportRow& row : stock.rows) {
    if (row[0] != ReportCell(std::string("สินค้า 48"))) continue;
    found = true;
    EXPECT_EQ(row[3], ReportCell(48.0));
  }
  // Without this the test would pass if the product had no row at all.
  EXPECT_TRUE(found);
}

TEST(ReportStockLevelsTest, NoProductsGiveNoLevelsAtOnce) {
  ManualScheduler loop;
  StockLedger ledger;
  ledger.set("p_1", 5);
  // The levels follow the catalogue and not the ledger, so the 5 held for p_1 does not appear. The
  // future is done without a turn of the loop.
  Future<std::shared_ptr<const ReportStockLevels>> taking = reportStockLevelsInSlices(loop, ledger, nullptr);
  ASSERT_TRUE(taking.isDone());
  EXPECT_TRUE(taking.get()->empty());
}

}  // namespace
}  // namespace tamberlo
