#pragma once

#include <string>
#include <utility>
#include <vector>

#include "domain/models/sale/sale.hpp"
#include "services/reports/report_period.hpp"

namespace tamberlo {

enum class DashboardChartUnit { day, month, year, range };

// A chart bucket in shop wall-clock terms: an hour of a day (day charts), a
// month (year charts, day 1) or a date (month and range charts, hour 0).
struct ChartBucket {
  CivilDate date;
  int hour = 0;
  auto operator<=>(const ChartBucket&) const = default;
};

// The grouping of a period into chart buckets. Always refers to a period
// with both days.
class DashboardChartPeriod {
 public:
  DashboardChartPeriod(DashboardChartUnit unit, ReportPeriod calendar);
  static DashboardChartPeriod fromCalendar(const ReportPeriod& period);

  DashboardChartUnit unit() const { return unit_; }
  const ReportPeriod& calendar() const { return calendar_; }

  // Shop-time midnight of the first day, and of the day after the last.
  DateTime start() const;
  DateTime endExclusive() const;

  std::vector<ChartBucket> buckets() const;
  ChartBucket bucketFor(const DateTime& instant) const;
  std::string bucketLabel(const ChartBucket& bucket) const;
  std::string groupingLabel() const;
  std::string label() const;

  // Retail totals per bucket, in bucket order, for buckets that hold at least
  // one counted sale.
  std::vector<std::pair<ChartBucket, double>> salesPoints(const std::vector<Sale>& sales, const DateTime& now) const;

 private:
  DashboardChartUnit unit_;
  ReportPeriod calendar_;
};

}  // namespace tamberlo
