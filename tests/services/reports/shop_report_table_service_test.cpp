/*
 * Checks the service that gathers what a report needs before building it. Device rows are merged
 * over the cloud's, the product catalogue is added for kinds that list products, and the build
 * then finishes as the manual loop advances. A callback tells the service whether the table is
 * still wanted; if not, the future completes with a null table, so a caller has to test the
 * pointer. The last test fixes which record set a kind reads and whether it reads products.
 */
#include "services/reports/shop_report_table_service.hpp"

#include <gtest/gtest.h>

#include "platform/async/manual_scheduler.hpp"
#include "services/catalog/catalog_providers.hpp"
#include "services/stock_levels/stock_ledger.hpp"
#include "tests/services/reports/report_fixtures.hpp"
#include "tests/support/worker_wait.hpp"

namespace tamberlo {
namespace {

using testing::kReportShop;

ShopExpense tableServiceExpense(std::string id, double amount, DateTime createdAt) {
  ShopExpense expense;
  expense.id = std::move(id);
  expense.storeId = kReportShop;
  expense.title = "ค่าน้ำ";
  expense.amount = amount;
  expense.spentAt = DateTime::utc(2026, 3, 1, 3);
  // The two copies of e1 differ in amount and creation time alone, so the creation time is what
  // decides which one is newer.
  expense.createdAt = createdAt;
  return expense;
}

class ShopReportTableServiceTest : public ::testing::Test {
 protected:
  // The cloud holds e1 and e2; this device a newer e1.
  ShopReportSources expenseSources() {
    ShopReportSources sources{.inputs = {.shopCode = kReportShop}};
    // 200 was created on 2 March and the cloud's 100 on 1 March, so the device's row has to win.
    sources.device.expenses = {tableServiceExpense("e1", 200, DateTime::utc(2026, 3, 2))};
    sources.supplement.expenses = std::make_shared<const std::vector<ShopExpense>>(
        std::vector<ShopExpense>{tableServiceExpense("e1", 100, DateTime::utc(2026, 3, 1)),
                                 tableServiceExpense("e2", 50, DateTime::utc(2026, 3, 1))});
    return sources;
  }

  ManualScheduler loop;
  StockLedger ledger;
  CatalogProviders catalog;
  // Declared last, because it is constructed from the three members above and they must exist by
  // then. It is also destroyed first.
  ShopReportTableService service{loop, ledger, catalog};
};

TEST_F(ShopReportTableServiceTest, TheDevicesNewerRowsAreLaidOverTheCloudsBeforeTheBuild) {
  const ShopReportSources sources = expenseSources();
  const ShopReportInputs merged =
      mergedShopReportInputs(sources.inputs, ShopReportRecords::expenses, sources.device, sources.supplement);
  // Rows with the same id are merged into one, so three input rows give two. The winning e1 keeps
  // its place ahead of e2.
  ASSERT_EQ(reportRecords(merged.expenses).size(), 2u);
  EXPECT_EQ(reportRecords(merged.expenses)[0].amount, 200) << "the newer device row wins";
  EXPECT_EQ(reportRecords(merged.expenses)[1].id, "e2");

  Future<SharedShopReportTable> built = service.build(ShopReportKind::expenses, sources, [] { return true; });
  ASSERT_TRUE(testing::advanceUntilDone(loop, built));
  ASSERT_TRUE(built.get());
  // The service has to give the same rows as merging by hand and building directly.
  EXPECT_EQ(built.get()->rows, ShopReports(merged).build(ShopReportKind::expenses).rows);
}

TEST_F(ShopReportTableServiceTest, ABuildNoLongerWantedAnswersNoTable) {
  bool wanted = true;
  Future<SharedShopReportTable> built =
      service.build(ShopReportKind::expenses, expenseSources(), [&] { return wanted; });
  // Withdrawn after the call but before the loop is advanced, so the service must ask again later
  // and not just at the start. The flag is captured by reference, which lets the callback see the
  // change.
  wanted = false;
  ASSERT_TRUE(testing::advanceUntilDone(loop, built));
  EXPECT_FALSE(built.get());
}

TEST_F(ShopReportTableServiceTest, AKindThatListsTheCatalogueCopiesItsProductsItself) {
  for (const char* name : {"ชาเขียวใบหม่อน", "กาแฟดำคั่วเข้ม"}) {
    Product product;
    // The id comes from the catalogue's current length, so the second product gets a different id
    // once the first has been added.
    product.id = std::string("p_") + std::to_string(catalog.catalogIndexProvider().length());
    product.storeId = kReportShop;
    product.name = name;
    product.price = 20;
    product.trackStock = true;
    catalog.catalogIndexProvider().upsert(product);
  }
  const auto csvOf = [&](ShopReportKind kind) {
    // The inputs carry no products, so product names in the text must come from the service's own
    // catalogue.
    Future<SharedShopReportTable> built =
        service.build(kind, ShopReportSources{.inputs = {.shopCode = kReportShop}}, [] { return true; });
    EXPECT_TRUE(testing::advanceUntilDone(loop, built));
    // An unfinished or null build becomes an empty text, because a lambda that returns a value
    // cannot stop the test with ASSERT.
    return built.isDone() && built.get() ? built.get()->exportCsv() : std::string();
  };
  const std::string stock = csvOf(ShopReportKind::stock);
  EXPECT_NE(stock.find("ชาเขียวใบหม่อน"), std::string::npos) << "the caller gave no products";
  EXPECT_NE(stock.find("กาแฟดำคั่วเข้ม"), std::string::npos);
  // A kind that does not list products must not have catalogue names in its output.
  EXPECT_EQ(csvOf(ShopReportKind::expenses).find("ชาเขียวใบหม่อน"), std::string::npos);
}

TEST(ShopReportKindReadsTest, EachKindReadsItsOwnRecordsAndTheCatalogueWhereItLists) {
  // Two kinds can share a record set: cash moves are stored inside shifts, and balances come from
  // the member records.
  EXPECT_EQ(shopReportRecordsOf(ShopReportKind::memberBalances), ShopReportRecords::members);
  EXPECT_EQ(shopReportRecordsOf(ShopReportKind::cashMoves), ShopReportRecords::shifts);
  EXPECT_EQ(shopReportRecordsOf(ShopReportKind::afterSales), ShopReportRecords::cases);
  // The daily report is made from the sales, which are not one of these record sets.
  EXPECT_EQ(shopReportRecordsOf(ShopReportKind::daily), ShopReportRecords::none);
  for (const ShopReportKind kind : {ShopReportKind::daily, ShopReportKind::products, ShopReportKind::categories,
                                    ShopReportKind::expiry, ShopReportKind::withdrawals, ShopReportKind::stock}) {
    EXPECT_TRUE(shopReportReadsProducts(kind)) << toName(kind);
  }
  EXPECT_FALSE(shopReportReadsProducts(ShopReportKind::receipts));
}

}  // namespace
}  // namespace tamberlo
