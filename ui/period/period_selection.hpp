#pragma once

#include <QString>
#include <vector>

#include "services/reports/report_period.hpp"

namespace tamberlo {

// The period selector's rules, apart from its widgets.
class PeriodSelection {
 public:
  static constexpr CivilDate kFirstDay{2000, 1, 1};

  // 31 December of the year after today's.
  static CivilDate defaultLastDate(const CivilDate& today);
  static CivilDate clampDate(const CivilDate& date, const CivilDate& lastDate);
  // The period's start, or today when it has none, clamped.
  static CivilDate anchor(const ReportPeriod& period, const CivilDate& today, const CivilDate& lastDate);
  // The day, month or year holding the anchor.
  static ReportPeriod periodForUnit(ReportPeriodUnit unit, const CivilDate& anchor);

  struct Range {
    CivilDate start;
    CivilDate end;
  };
  // The range picker starts at the period, else the month to today; clamped,
  // and never ending before it starts.
  static Range initialRange(const ReportPeriod& period, const CivilDate& today, const CivilDate& lastDate);

  // Newest first, from the year of lastDate down to 2000.
  static std::vector<int> yearsOffered(const CivilDate& lastDate);
  // 1 to 12, or only up to lastDate's month in lastDate's year.
  static std::vector<int> monthsOffered(int year, const CivilDate& lastDate);
  // The month kept when the year changes.
  static int monthForYear(int year, int month, const CivilDate& lastDate);

  // "รายวัน", "รายเดือน", "รายปี" or "กำหนดเอง".
  static QString unitMenuLabel(ReportPeriodUnit unit);
  // "day", "month" or "year" for keys.
  static QString unitKey(ReportPeriodUnit unit);
};

}  // namespace tamberlo
