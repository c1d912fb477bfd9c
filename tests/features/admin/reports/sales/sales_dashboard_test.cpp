/*
 * Checks the sales dashboard at two levels. The figure tests pass hand-made bills through
 * dashboardOf straight into computeSalesDashboard, with a fixed now and no widgets. The page tests
 * sell bills through ReportPagesWorld, open the dashboard by its route and wait for its figures
 * before looking at the period, the charts and the empty text.
 */
#include <gtest/gtest.h>

#include "features/admin/reports/parts/report_stat_card.hpp"
#include "features/admin/reports/sales/sales_dashboard_figures.hpp"
#include "tests/features/admin/reports/report_pages_world.hpp"
#include "ui/period/pos_period_selector.hpp"

namespace tamberlo {
namespace {

using testing::reportLine;
using testing::ReportPagesWorld;
using testing::reportSale;

// Takes a wall-clock time in March 2026 at the shop and gives the instant, seven hours earlier in
// UTC: the 10th at 16:00 becomes 09:00 UTC. Hours before 07:00 fall on the previous UTC day.
DateTime dashboardShopTime(int day, int hour, int minute = 0) {
  return DateTime::utc(2026, 3, day, hour, minute).subtract(std::chrono::hours(7));
}

// The list is shared and its rows are const, so each bill is moved into its own shared pointer.
// The order given by the test is kept.
ReportSalesList dashboardList(std::vector<Sale> sales) {
  auto rows = std::make_shared<std::vector<SaleRow>>();
  for (Sale& sale : sales) rows->push_back(std::make_shared<const Sale>(std::move(sale)));
  return rows;
}

// Every figure test sees the chart month of March 2026 with now at 16:00 on the 10th, and 80
// percent as the fallback cost. Bills dated after that moment count as future ones.
DashboardFigures dashboardOf(std::vector<Sale> sales, ReportCatalogFacts catalog = {}) {
  return computeSalesDashboard({.sales = dashboardList(std::move(sales)),
                                .chart = DashboardChartPeriod::fromCalendar(ReportPeriod::month({2026, 3, 1})),
                                .now = dashboardShopTime(10, 16),
                                .catalog = std::make_shared<const ReportCatalogFacts>(std::move(catalog)),
                                .approxCostPercent = 80});
}

// With no bills the average per bill has to be 0 rather than a division by zero, and nothing was
// estimated because no line needed a cost.
TEST(SalesDashboardFiguresTest, AnEmptyPeriodHasZerosAndNoEstimate) {
  const DashboardFigures f = dashboardOf({});
  EXPECT_EQ(f.bills, 0);
  EXPECT_DOUBLE_EQ(f.productSales, 0);
  EXPECT_DOUBLE_EQ(f.perBill(), 0);
  EXPECT_FALSE(f.estimated);
  EXPECT_TRUE(f.points.empty());
  EXPECT_TRUE(f.payments.empty());
}

// Of the four bills only goods and transfer count: future is at 18:00, two hours after now, and
// voided shows up only in its own counter. Service is 500 + 15 = 515, product sales 2 × 50 = 100
// and cost 2 × 30 = 60. Payments cover both bills, so cash is 515 + 100 = 615.
TEST(SalesDashboardFiguresTest, ATransferBillCountsAsABillAndServiceButNotAsProductSales) {
  CartLine fee = reportLine("svc_fee_transfer_1", "ค่าธรรมเนียม", 1, 15);
  fee.vatExempt = true;
  Sale transfer = reportSale("t", dashboardShopTime(3, 10), {reportLine("svc_transfer_1", "โอนเงิน", 1, 500), fee});
  Sale goods = reportSale("g", dashboardShopTime(3, 11), {reportLine("p_a", "กาแฟ", 2, 50)});
  Sale future = reportSale("f", dashboardShopTime(10, 18), {reportLine("p_a", "กาแฟ", 1, 50)});
  Sale voided = reportSale("v", dashboardShopTime(4, 11), {reportLine("p_a", "กาแฟ", 1, 50)});
  voided.status = SaleStatus::voided;
  const DashboardFigures f = dashboardOf({future, voided, goods, transfer}, {{"p_a", {30}}});
  EXPECT_EQ(f.bills, 2);
  EXPECT_EQ(f.voided, 1);
  EXPECT_DOUBLE_EQ(f.service, 515);
  EXPECT_DOUBLE_EQ(f.productSales, 100);
  EXPECT_DOUBLE_EQ(f.cost, 60);
  EXPECT_FALSE(f.estimated);
  // Both counted bills are on the 3rd, but the chart carries product sales only, so its one point
  // is 100 and not 615.
  ASSERT_EQ(f.points.size(), 1u);
  EXPECT_DOUBLE_EQ(f.points[0].second, 100);
  ASSERT_EQ(f.topItems.size(), 1u);
  EXPECT_DOUBLE_EQ(f.topItems[0].qty, 2);
  ASSERT_EQ(f.payments.size(), 1u);
  EXPECT_DOUBLE_EQ(f.payments[0].amount, 615);
}

TEST(SalesDashboardFiguresTest, OnlyCashGivesChangeInPaymentOrderAndEstimatesAreMarked) {
  Sale paid = reportSale("p", dashboardShopTime(5, 10), {reportLine("p_gone", "ของเก่า", 1, 100)});
  paid.payments = {PaymentSplit{.method = PaymentMethod::promptPay, .amount = 30},
                   PaymentSplit{.method = PaymentMethod::cash, .amount = 50},
                   PaymentSplit{.method = PaymentMethod::cash, .amount = 40}};
  // The change is larger than the first cash payment, so what is left of it has to carry over to
  // the second. The PromptPay amount stays at 30.
  paid.change = 70;
  const DashboardFigures f = dashboardOf({paid});
  ASSERT_EQ(f.payments.size(), 2u);
  EXPECT_EQ(f.payments[0].label, "พร้อมเพย์");
  EXPECT_DOUBLE_EQ(f.payments[0].amount, 30);
  EXPECT_EQ(f.payments[1].label, "เงินสด");
  EXPECT_DOUBLE_EQ(f.payments[1].amount, 20);  // 50 − 50, then 40 − 20
  // The product is not in the catalogue, so its cost is 80 percent of 100 and the whole result is
  // flagged as estimated. It also falls into the group for items without a category.
  EXPECT_TRUE(f.estimated);
  EXPECT_DOUBLE_EQ(f.cost, 80);
  ASSERT_EQ(f.categories.size(), 1u);
  EXPECT_EQ(f.categories[0].name, "ไม่ระบุหมวดหมู่");
}

class SalesDashboardPageTest : public ::testing::Test {
 protected:
  // The cast is unchecked and relies on the world building an AdminSalesDashboardPage for this
  // route. Figures can exist while a newer computation is running, so the wait asks for both
  // conditions.
  ShopSalesDashboard* open() {
    auto* page = static_cast<AdminSalesDashboardPage*>(world.open("/admin/reports/dashboard"));
    ShopSalesDashboard* dashboard = page->dashboard();
    world.runUntil([&] { return dashboard->figures().has_value() && !dashboard->computing(); });
    world.settleFor(2);
    return dashboard;
  }
  ReportPagesWorld world;
};

TEST_F(SalesDashboardPageTest, TheDashboardKeepsItsOwnPeriodFromTodayAndSwitchesCharts) {
  world.signIn();
  for (int hour = 8; hour < 15; ++hour) {
    world.sell(reportSale("d" + std::to_string(hour), dashboardShopTime(10, hour, 20),
                          {reportLine("p_" + std::to_string(hour % 3), "กาแฟเย็น", 1 + hour % 3, 45)}));
  }
  // The shared report period is set to a year before opening, so a dashboard that read it would
  // not start on the day unit.
  world.reports.reportPeriod().set(ReportPeriod::year({2026, 3, 1}));
  ShopSalesDashboard* dashboard = open();
  EXPECT_EQ(world.visible<QAbstractButton>("pos_back_button")->toolTip(), "กลับไปรายงาน");
  EXPECT_EQ(dashboard->chartPeriod().unit(), DashboardChartUnit::day);
  EXPECT_EQ(dashboard->picker()->period(), ReportPeriod({2026, 3, 10}, {2026, 3, 10}, "day"));
  // The loop sold one bill an hour from 08:20 to 14:20, which makes seven.
  EXPECT_EQ(dashboard->figures()->bills, 7);
  EXPECT_TRUE(world.visible<QWidget>("sales_bar_chart"));
  world.harness.savePng("sales_dashboard_1280x720");
  world.saveFullPage("sales_dashboard_full_1280");
  world.harness.click(world.visible<QAbstractButton>("dashboard_chart_line"));
  EXPECT_TRUE(world.visible<QWidget>("sales_line_chart"));
  world.harness.savePng("sales_dashboard_line_1280x720");
  // The switch to a phone-sized window needs a few rounds for the layout to follow before the
  // picture is taken.
  world.harness.resize({390, 844});
  world.settleFor(4);
  world.harness.savePng("sales_dashboard_line_390x844");
  world.harness.click(world.visible<QAbstractButton>("dashboard_chart_bar"));
  world.harness.savePng("sales_dashboard_390x844");
  dashboard->picker()->selectUnit(ReportPeriodUnit::month);
  EXPECT_EQ(dashboard->chartPeriod().unit(), DashboardChartUnit::month);
  EXPECT_EQ(world.reports.reportPeriod().value(), ReportPeriod::year({2026, 3, 1}));  // the shared one holds
}

TEST_F(SalesDashboardPageTest, AnEmptyDayShowsTheEmptyChartText) {
  world.signIn();
  open();
  EXPECT_TRUE(world.visible<QLabel>("sales_chart_empty"));
  EXPECT_EQ(world.visible<QLabel>("sales_chart_empty")->text(), "ยังไม่มีรายการขายสินค้าในช่วงนี้");
}

}  // namespace
}  // namespace tamberlo
