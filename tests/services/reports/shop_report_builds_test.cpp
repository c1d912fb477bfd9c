/*
 * Checks that report tables and their CSV text built in the background equal those built directly,
 * and that the shared sales are released afterwards. The futures make progress while the test
 * advances the manual loop, so a result is read only after advanceUntilDone has succeeded.
 */
#include "services/reports/shop_report_builds.hpp"

#include <gtest/gtest.h>

#include "platform/async/manual_scheduler.hpp"
#include "tests/services/reports/report_fixtures.hpp"
#include "tests/support/worker_wait.hpp"

namespace tamberlo {
namespace {

using testing::kReportShop;
using testing::reportLine;
using testing::reportSale;
using testing::reportSalesList;

TEST(ShopReportBuildsTest, ABuildAndItsExportOnAWorkerMatchTheDirectOnes) {
  ManualScheduler loop;
  // The product name starts with an equals sign, so the compared CSV text also passes through the
  // formula guard.
  auto reports = std::make_shared<const ShopReports>(ShopReportInputs{
      .shopCode = kReportShop,
      .sales = reportSalesList({reportSale("a", DateTime::utc(2026, 3, 1, 3), {reportLine("p_tea", "=ชา", 2, 30)})})});

  Future<SharedShopReportTable> built = buildShopReportInBackground(loop, reports, ShopReportKind::products);
  ASSERT_TRUE(testing::advanceUntilDone(loop, built));
  const ShopReportTable direct = reports->build(ShopReportKind::products);
  EXPECT_EQ(built.get()->rows, direct.rows);

  Future<std::shared_ptr<const std::string>> csv = exportShopReportInBackground(loop, built.get());
  ASSERT_TRUE(testing::advanceUntilDone(loop, csv));
  EXPECT_EQ(*csv.get(), direct.exportCsv());
}

TEST(ShopReportBuildsTest, SharedReportsAreFreedOnceTheLastBuildLetsGo) {
  ManualScheduler loop;
  auto sales = reportSalesList({reportSale("a", DateTime::utc(2026, 3, 1, 3), {reportLine("p_tea", "ชา", 2, 30)})});
  // The weak pointer has to be taken before the list is moved into the inputs, as the moved-from
  // pointer is empty.
  const std::weak_ptr<const std::vector<SaleRow>> watched = sales;
  std::shared_ptr<const ShopReports> reports =
      shareShopReports(loop, ShopReportInputs{.shopCode = kReportShop, .sales = std::move(sales)});
  Future<SharedShopReportTable> built = buildShopReportInBackground(loop, reports, ShopReportKind::daily);
  // The test gives up its own reference while the build is pending, so the build has to keep the
  // reports alive itself.
  reports.reset();
  ASSERT_TRUE(testing::advanceUntilDone(loop, built));
  EXPECT_EQ(built.get()->rows.size(), 1u);
  built = Future<SharedShopReportTable>();  // the table kept the sales as well
  // The last release may happen on a worker, so expiry is waited for and not checked once.
  EXPECT_TRUE(testing::advanceUntil(loop, [&] { return watched.expired(); })) << "freed on a worker, not leaked";
}

}  // namespace
}  // namespace tamberlo
