/*
 * Checks the calendar a report works in: which shop day an instant falls on, and which days a
 * period covers. Instants are shifted to UTC+7 before their date is taken, and a period is a pair
 * of such dates with a preset name. From these come its unit, its labels and the test whether a
 * receipt belongs to it. Both end dates count as part of the period.
 */
#include "services/reports/report_period.hpp"

#include <gtest/gtest.h>

#include "core/shell_errors.hpp"
#include "services/reports/report_shop_time.hpp"

namespace tamberlo {
namespace {

// The preset can decide the unit, so tests about the dates alone leave it at "custom".
ReportPeriod period(CivilDate s, CivilDate e, std::string preset = "custom") { return ReportPeriod(s, e, preset); }

TEST(ReportShopTime, DayFollowsUtcPlusSevenWhateverTheDeviceZone) {
  // 17:30 UTC is 00:30 of the next day in the shop, while 16:59:59 UTC is still 23:59:59 of the
  // same day.
  const DateTime lateUtc = DateTime::utc(2026, 3, 31, 17, 30);
  EXPECT_EQ(reportShopDay(lateUtc), (CivilDate{2026, 4, 1}));
  EXPECT_EQ(reportShopDay(lateUtc.toLocal()), (CivilDate{2026, 4, 1}));
  EXPECT_EQ(reportShopDay(DateTime::utc(2026, 3, 31, 16, 59, 59)), (CivilDate{2026, 3, 31}));
  const DateTime shop = reportShopTime(lateUtc.toLocal());
  EXPECT_EQ(shop.hour(), 0);
  EXPECT_EQ(shop.minute(), 30);
}

TEST(ReportPeriod, EndBeforeStartIsRefused) {
  try {
    period({2026, 3, 2}, {2026, 3, 1});
    FAIL() << "no error";
  } catch (const InvalidArgumentError& e) {
    EXPECT_STREQ(e.what(), "วันที่สิ้นสุดก่อนวันที่เริ่มต้น");
  }
}

TEST(ReportPeriod, MonthAndYearCoverTheWholeCalendarUnit) {
  // 2024 is a leap year, so its February ends on the 29th, and any day of a month may be given to
  // name it.
  EXPECT_EQ(ReportPeriod::month({2024, 2, 17}), period({2024, 2, 1}, {2024, 2, 29}, "month"));
  EXPECT_EQ(ReportPeriod::month({2023, 2, 1}).end(), (CivilDate{2023, 2, 28}));
  EXPECT_EQ(ReportPeriod::month({2026, 12, 31}).end(), (CivilDate{2026, 12, 31}));
  EXPECT_EQ(ReportPeriod::year({2026, 7, 4}), period({2026, 1, 1}, {2026, 12, 31}, "year"));
}

TEST(ReportPeriod, ForPresetIsTheMonthToTodayInShopTime) {
  FixedClock clock(DateTime::utc(2026, 4, 30, 18, 0));  // 1 May 01:00 in the shop
  // Today is the first of the month in the shop, so the period starts and ends on that one day.
  // Taken from the UTC date, it would have been the month of April.
  EXPECT_EQ(ReportPeriod::forPreset(clock), period({2026, 5, 1}, {2026, 5, 1}, "month"));
}

TEST(ReportPeriod, UnitFollowsTheFirstMatchingRule) {
  struct Case {
    ReportPeriod p;
    ReportPeriodUnit unit;
  };
  // All time comes first and is a range. A preset then outweighs the dates, so a week with preset
  // "year" is a year. Without a telling preset the dates must fill exactly one calendar year or
  // month: 1 to 29 February 2024 is a month, 1 to 28 is a range. A single day is a day, and the
  // rest are ranges.
  const Case cases[] = {
      {ReportPeriod::allTime(), ReportPeriodUnit::range},
      {period({2026, 3, 3}, {2026, 3, 9}, "year"), ReportPeriodUnit::year},
      {period({2026, 1, 1}, {2026, 12, 31}), ReportPeriodUnit::year},
      {period({2026, 1, 1}, {2027, 12, 31}), ReportPeriodUnit::range},
      {period({2026, 3, 3}, {2026, 3, 9}, "lastMonth"), ReportPeriodUnit::month},
      {period({2024, 2, 1}, {2024, 2, 29}), ReportPeriodUnit::month},
      {period({2024, 2, 1}, {2024, 2, 28}), ReportPeriodUnit::range},
      {period({2026, 3, 5}, {2026, 3, 5}), ReportPeriodUnit::day},
      {period({2026, 3, 5}, {2026, 3, 5}, "day"), ReportPeriodUnit::day},
      {period({2026, 3, 5}, {2026, 3, 6}), ReportPeriodUnit::range},
  };
  for (const auto& c : cases) EXPECT_EQ(c.p.unit(), c.unit) << c.p.label() << " " << c.p.preset();
}

TEST(ReportPeriod, Labels) {
  const auto oneDay = period({2026, 3, 5}, {2026, 3, 5});
  EXPECT_EQ(oneDay.label(), "05/03/2026");
  EXPECT_EQ(oneDay.selectionLabel(), "05/03/2026");
  const auto range = period({2026, 3, 5}, {2026, 3, 9});
  EXPECT_EQ(range.label(), "05/03/2026 – 09/03/2026");
  EXPECT_EQ(range.fileLabel(), "20260305-20260309");
  // A whole month or year gets a short selection label, where label() on a range writes out both
  // dates.
  EXPECT_EQ(ReportPeriod::month({2026, 11, 3}).selectionLabel(), "พ.ย. 2026");
  EXPECT_EQ(period({2026, 1, 1}, {2026, 12, 31}).selectionLabel(), "ปี 2026");
  EXPECT_EQ(ReportPeriod::allTime().label(), "ทั้งหมด");
  EXPECT_EQ(ReportPeriod::allTime().selectionLabel(), "ทั้งหมด");
  EXPECT_EQ(ReportPeriod::allTime().fileLabel(), "all");
}

TEST(ReportPeriod, ContainsWholeShopDays) {
  const auto march = ReportPeriod::month({2026, 3, 1});
  // March in the shop runs from 17:00 UTC on 28 February up to, but not including, 17:00 UTC on 31
  // March.
  EXPECT_FALSE(march.contains(DateTime::utc(2026, 2, 28, 16, 59, 59)));
  EXPECT_TRUE(march.contains(DateTime::utc(2026, 2, 28, 17, 0)));
  EXPECT_TRUE(march.contains(DateTime::utc(2026, 3, 31, 16, 59, 59)));
  EXPECT_FALSE(march.contains(DateTime::utc(2026, 3, 31, 17, 0)));
  EXPECT_TRUE(ReportPeriod::allTime().contains(DateTime::utc(1990, 1, 1)));
}

}  // namespace
}  // namespace tamberlo
