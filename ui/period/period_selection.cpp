/*
 * Turns the shown period, today's date and the last allowed date into the dates, years and months
 * a picker can offer. The functions are static and hold no state, so a caller passes the same
 * lastDate to related calls to keep their limits in step. clampDate is the bound shared by anchor
 * and initialRange.
 */
#include "ui/period/period_selection.hpp"

namespace tamberlo {

CivilDate PeriodSelection::defaultLastDate(const CivilDate& today) { return {today.year + 1, 12, 31}; }

// The upper limit is tested first, so it wins if lastDate itself lies before kFirstDay. With
// lastDate 31 December 2026, 5 March 2027 becomes 31 December 2026 and 1 June 1999 becomes 1
// January 2000.
CivilDate PeriodSelection::clampDate(const CivilDate& date, const CivilDate& lastDate) {
  if (lastDate < date) return lastDate;
  if (date < kFirstDay) return kFirstDay;
  return date;
}

CivilDate PeriodSelection::anchor(const ReportPeriod& period, const CivilDate& today, const CivilDate& lastDate) {
  return clampDate(period.start().value_or(today), lastDate);
}

ReportPeriod PeriodSelection::periodForUnit(ReportPeriodUnit unit, const CivilDate& anchor) {
  switch (unit) {
    case ReportPeriodUnit::month:
      return ReportPeriod::month(anchor);
    case ReportPeriodUnit::year:
      return ReportPeriod::year(anchor);
    default:
      // A range has no calendar unit to expand to, so it becomes the anchor day alone.
      return ReportPeriod(anchor, anchor, "day");
  }
}

PeriodSelection::Range PeriodSelection::initialRange(const ReportPeriod& period, const CivilDate& today,
                                                     const CivilDate& lastDate) {
  const CivilDate start = clampDate(period.start().value_or(CivilDate{today.year, today.month, 1}), lastDate);
  const CivilDate end = clampDate(period.end().value_or(today), lastDate);
  // A start after today with no end gets here: start 20 May and today 10 May give 20 May to 20
  // May.
  if (end < start) return {start, start};
  return {start, end};
}

std::vector<int> PeriodSelection::yearsOffered(const CivilDate& lastDate) {
  std::vector<int> years;
  for (int y = lastDate.year; y >= kFirstDay.year; --y) years.push_back(y);
  return years;
}

std::vector<int> PeriodSelection::monthsOffered(int year, const CivilDate& lastDate) {
  const int last = year == lastDate.year ? lastDate.month : 12;
  std::vector<int> months;
  for (int m = 1; m <= last; ++m) months.push_back(m);
  return months;
}

// With lastDate in March 2026, July becomes 3 on moving to 2026 and stays 7 for 2025, so the
// result is a month that monthsOffered lists.
int PeriodSelection::monthForYear(int year, int month, const CivilDate& lastDate) {
  return year == lastDate.year && month > lastDate.month ? lastDate.month : month;
}

QString PeriodSelection::unitMenuLabel(ReportPeriodUnit unit) {
  switch (unit) {
    case ReportPeriodUnit::day:
      return QStringLiteral("รายวัน");
    case ReportPeriodUnit::month:
      return QStringLiteral("รายเดือน");
    case ReportPeriodUnit::year:
      return QStringLiteral("รายปี");
    case ReportPeriodUnit::range:
      break;
  }
  return QStringLiteral("กำหนดเอง");
}

QString PeriodSelection::unitKey(ReportPeriodUnit unit) {
  switch (unit) {
    case ReportPeriodUnit::day:
      return QStringLiteral("day");
    case ReportPeriodUnit::month:
      return QStringLiteral("month");
    case ReportPeriodUnit::year:
      return QStringLiteral("year");
    case ReportPeriodUnit::range:
      break;
  }
  return QStringLiteral("range");
}

}  // namespace tamberlo
