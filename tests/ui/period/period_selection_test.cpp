/*
 * Checks the date arithmetic behind the period picker, with a fixed today and no widgets. Dates
 * are held between 1 January 2000 and a last day, which by default is the end of next year.
 */
#include "ui/period/period_selection.hpp"

#include <gtest/gtest.h>

namespace tamberlo {
namespace {

const CivilDate kToday{2026, 3, 15};
const CivilDate kLast{2027, 12, 31};

TEST(PeriodSelection, AnchorIsTheStartOrTodayWithinTheLimits) {
  // Today in 2026 gives 31 December 2027.
  EXPECT_EQ(PeriodSelection::defaultLastDate(kToday), kLast);
  EXPECT_EQ(PeriodSelection::anchor(ReportPeriod::allTime(), kToday, kLast), kToday);
  EXPECT_EQ(PeriodSelection::anchor(ReportPeriod::month({2026, 2, 1}), kToday, kLast), (CivilDate{2026, 2, 1}));
  // A start after the last day is pulled back to it. The next case starts in 1999 and is moved up
  // to the first day of 2000.
  EXPECT_EQ(PeriodSelection::anchor(ReportPeriod({2026, 5, 2}, {2026, 5, 9}), kToday, {2026, 3, 15}),
            (CivilDate{2026, 3, 15}));
  EXPECT_EQ(PeriodSelection::anchor(ReportPeriod({1999, 12, 30}, {2000, 1, 2}), kToday, kLast),
            (CivilDate{2000, 1, 1}));
}

TEST(PeriodSelection, UnitsFromAMonth) {
  const CivilDate anchor{2026, 2, 1};
  EXPECT_EQ(PeriodSelection::periodForUnit(ReportPeriodUnit::day, anchor), ReportPeriod(anchor, anchor, "day"));
  EXPECT_EQ(PeriodSelection::periodForUnit(ReportPeriodUnit::year, anchor), ReportPeriod::year(anchor));
  // A day inside the month gives the whole month, so the 20th and the 1st are equal here.
  EXPECT_EQ(PeriodSelection::periodForUnit(ReportPeriodUnit::month, {2026, 2, 20}), ReportPeriod::month(anchor));
}

TEST(PeriodSelection, RangePickerStart) {
  const auto allTime = PeriodSelection::initialRange(ReportPeriod::allTime(), kToday, kLast);
  EXPECT_EQ(allTime.start, (CivilDate{2026, 3, 1}));
  EXPECT_EQ(allTime.end, kToday);
  // Both ends lie after 5 March, so both are cut to it and the range shrinks to one day.
  const auto afterLast = PeriodSelection::initialRange(ReportPeriod({2026, 3, 10}, {2026, 4, 2}), kToday, {2026, 3, 5});
  EXPECT_EQ(afterLast.start, (CivilDate{2026, 3, 5}));
  EXPECT_EQ(afterLast.end, (CivilDate{2026, 3, 5}));
}

TEST(PeriodSelection, MonthsAndYearsUpToTheLastDay) {
  const CivilDate last{2026, 3, 15};
  EXPECT_EQ(PeriodSelection::monthsOffered(2026, last), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(PeriodSelection::monthsOffered(2025, last).size(), 12u);
  // May 2026 is past the last day, so the month falls back to March. In 2025 May is kept.
  EXPECT_EQ(PeriodSelection::monthForYear(2026, 5, last), 3);
  EXPECT_EQ(PeriodSelection::monthForYear(2025, 5, last), 5);
  const auto years = PeriodSelection::yearsOffered(kLast);
  EXPECT_EQ(years.front(), 2027);
  EXPECT_EQ(years.back(), 2000);
  // Newest first, with both ends counted: 2027 − 2000 + 1 = 28.
  EXPECT_EQ(years.size(), 28u);
}

}  // namespace
}  // namespace tamberlo
