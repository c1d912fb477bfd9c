#include "services/reports/shop_report_builds.hpp"

#include <gtest/gtest.h>

#include "platform/async/manual_scheduler.hpp"
#include "tests/services/reports/report_fixtures.hpp"
#include "tests/support/worker_wait.hpp"

namespace tamberlo {
namespace {

using testing::kReportShop;
using testing::reportLine;
using testing::reportSalesList;
using testing::reportSale;

TEST(ShopReportBuildsTest, ABuildAndItsExportOnAWorkerMatchTheDirectOnes) {
  ManualScheduler loop;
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

}  // namespace
}  // namespace tamberlo
