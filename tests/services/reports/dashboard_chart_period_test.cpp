/*
 * Checks how a report period is cut into chart buckets, how the buckets and the period are
 * labelled in Thai, and which sales count towards them. The unit of the period decides the
 * buckets: hours for a day, days for a month or a free range, months for a year. Days begin at
 * midnight in the shop's time, seven hours ahead of UTC, so a late UTC time falls on the shop's
 * next date.
 */
#include "services/reports/dashboard_chart_period.hpp"

#include <gtest/gtest.h>

namespace tamberlo {
namespace {

// The total is given apart from the lines, so a sale can be built whose lines add up to more than
// its total.
Sale sale(DateTime at, double total, std::vector<CartLine> lines, SaleStatus status = SaleStatus::active) {
  Sale s;
  s.id = "s";
  s.createdAt = at;
  s.total = total;
  s.lines = std::move(lines);
  s.status = status;
  return s;
}

// With a quantity of 1 the unit price is the line's whole amount.
CartLine line(std::string productId, double amount) {
  CartLine l;
  l.productId = std::move(productId);
  l.unitPrice = amount;
  l.qty = 1;
  return l;
}

TEST(DashboardChartPeriod, BucketsPerUnit) {
  const auto day = DashboardChartPeriod::fromCalendar(ReportPeriod({2026, 4, 1}, {2026, 4, 1}, "day"));
  ASSERT_EQ(day.unit(), DashboardChartUnit::day);
  ASSERT_EQ(day.buckets().size(), 24u);
  EXPECT_EQ(day.bucketLabel(day.buckets()[0]), "00:00");
  EXPECT_EQ(day.bucketLabel(day.buckets()[23]), "23:00");
  EXPECT_EQ(day.label(), "01/04/2026");
  EXPECT_EQ(day.groupingLabel(), "ยอดขายรายชั่วโมง · เวลาไทย");

  // February of a leap year has 29 days; bucket 8 is the ninth day.
  const auto month = DashboardChartPeriod::fromCalendar(ReportPeriod::month({2024, 2, 10}));
  ASSERT_EQ(month.buckets().size(), 29u);
  EXPECT_EQ(month.bucketLabel(month.buckets()[8]), "9/2");
  EXPECT_EQ(month.label(), "ก.พ. 2024");

  const auto year = DashboardChartPeriod::fromCalendar(ReportPeriod::year({2026, 6, 1}));
  ASSERT_EQ(year.buckets().size(), 12u);
  EXPECT_EQ(year.bucketLabel(year.buckets()[11]), "ธ.ค.");
  EXPECT_EQ(year.label(), "ปี 2026");
  EXPECT_EQ(year.groupingLabel(), "ยอดขายรายเดือน · เวลาไทย");

  // Both ends count: 30 and 31 January, 1 and 2 February. Without a kind as third argument the
  // unit is a range.
  const auto range = DashboardChartPeriod::fromCalendar(ReportPeriod({2026, 1, 30}, {2026, 2, 2}));
  ASSERT_EQ(range.unit(), DashboardChartUnit::range);
  ASSERT_EQ(range.buckets().size(), 4u);
  EXPECT_EQ(range.label(), "30/01/2026 – 02/02/2026");
  EXPECT_EQ(range.groupingLabel(), "ยอดขายรายวัน · เวลาไทย");
}

TEST(DashboardChartPeriod, BoundsAreShopMidnights) {
  const auto p = DashboardChartPeriod::fromCalendar(ReportPeriod({2026, 4, 1}, {2026, 4, 2}));
  // Midnight on 1 April in the shop is 17:00 UTC on 31 March. The end is the midnight after the
  // last day, so 2 April is covered in full.
  EXPECT_TRUE(p.start().isAtSameMomentAs(DateTime::utc(2026, 3, 31, 17, 0)));
  EXPECT_TRUE(p.endExclusive().isAtSameMomentAs(DateTime::utc(2026, 4, 2, 17, 0)));
}

TEST(DashboardChartPeriod, LateUtcSaleFallsInTheShopsNextDayAtMidnight) {
  const auto day = DashboardChartPeriod::fromCalendar(ReportPeriod({2026, 4, 1}, {2026, 4, 1}, "day"));
  // 17:30 UTC is 00:30 on 1 April in the shop, hence hour 0 of that day.
  const auto bucket = day.bucketFor(DateTime::utc(2026, 3, 31, 17, 30).toLocal());
  EXPECT_EQ(bucket, (ChartBucket{{2026, 4, 1}, 0}));
  EXPECT_EQ(day.bucketLabel(bucket), "00:00");
}

TEST(DashboardChartPeriod, SalesPointsCountOnlyRetailSalesInsideThePeriod) {
  const auto month = DashboardChartPeriod::fromCalendar(ReportPeriod::month({2026, 4, 1}));
  const DateTime now = DateTime::utc(2026, 4, 20, 5, 0);
  // The voided sale, the one with nothing but a svc_ line, the one dated after now and the one at
  // 23:00 shop time on 31 March give no point.
  const std::vector<Sale> sales = {
      sale(DateTime::utc(2026, 4, 3, 2, 0), 100, {line("p_1", 100)}),
      sale(DateTime::utc(2026, 4, 3, 3, 0), 50, {line("p_2", 40), line("svc_topup", 10)}),
      sale(DateTime::utc(2026, 4, 3, 4, 0), 70, {line("p_3", 70)}, SaleStatus::voided),
      sale(DateTime::utc(2026, 4, 4, 4, 0), 30, {line("svc_bill", 30)}),
      sale(DateTime::utc(2026, 4, 5, 4, 0), 20, {line("p_4", 20), line("svc_fee_x", 80)}),
      sale(DateTime::utc(2026, 4, 21, 4, 0), 999, {line("p_5", 999)}),
      sale(DateTime::utc(2026, 3, 31, 16, 0), 11, {line("p_6", 11)}),
  };
  const auto points = month.salesPoints(sales, now);
  ASSERT_EQ(points.size(), 2u);
  EXPECT_EQ(points[0].first, (ChartBucket{{2026, 4, 3}, 0}));
  // 100 plus 50, less the 10 of the svc_ line.
  EXPECT_DOUBLE_EQ(points[0].second, 140);
  EXPECT_EQ(points[1].first, (ChartBucket{{2026, 4, 5}, 0}));
  // The total of 20 less 80 for the svc_ line would be -60; the point stays, but its value does
  // not go below zero.
  EXPECT_DOUBLE_EQ(points[1].second, 0);
}

}  // namespace
}  // namespace tamberlo
