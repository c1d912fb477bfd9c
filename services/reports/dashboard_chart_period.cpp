/*
 * Splits a report period into hour, date or month buckets on the shop's clock and totals sales
 * into them. The unit decides which buckets a period has, which one an instant falls into and how
 * it is labelled, so the switches over it have to agree. salesPoints() adds up totals under the
 * keys bucketFor() makes and reads them back under the keys buckets() makes, so a key made by only
 * one of them drops out of the result. Sales are compared as instants, against the civil dates
 * converted by start() and endExclusive().
 */
#include "services/reports/dashboard_chart_period.hpp"

#include <algorithm>
#include <cstdio>
#include <map>

#include "core/shell_errors.hpp"
#include "services/reports/report_shop_time.hpp"

namespace tamberlo {
namespace {

// False for a sale with no lines at all as well as for one holding nothing but shop services;
// salesPoints() leaves both out.
bool hasGoodsLine(const Sale& sale) {
  return std::any_of(sale.lines.begin(), sale.lines.end(), [](const CartLine& l) { return !l.isShopService(); });
}

}  // namespace

DashboardChartPeriod::DashboardChartPeriod(DashboardChartUnit unit, ReportPeriod calendar)
    : unit_(unit), calendar_(std::move(calendar)) {
  // start(), endExclusive(), buckets() and label() dereference the calendar's days without a
  // check, so a period lacking them has to be refused here. The test reads the member because the
  // parameter has already been moved from.
  if (calendar_.isAllTime()) throw InvalidArgumentError("chart period needs a start and an end");
}

DashboardChartPeriod DashboardChartPeriod::fromCalendar(const ReportPeriod& period) {
  switch (period.unit()) {
    case ReportPeriodUnit::day:
      return DashboardChartPeriod(DashboardChartUnit::day, period);
    case ReportPeriodUnit::month:
      return DashboardChartPeriod(DashboardChartUnit::month, period);
    case ReportPeriodUnit::year:
      return DashboardChartPeriod(DashboardChartUnit::year, period);
    case ReportPeriodUnit::range:
      break;
  }
  return DashboardChartPeriod(DashboardChartUnit::range, period);
}

DateTime DashboardChartPeriod::start() const { return shopDayStartUtc(*calendar_.start()); }

// The midnight after the last day, so that day counts in full: a period of 1 to 3 May ends at the
// start of 4 May.
DateTime DashboardChartPeriod::endExclusive() const { return shopDayStartUtc(addDays(*calendar_.end(), 1)); }

std::vector<ChartBucket> DashboardChartPeriod::buckets() const {
  const CivilDate first = *calendar_.start();
  std::vector<ChartBucket> out;
  switch (unit_) {
    case DashboardChartUnit::day:
      for (int h = 0; h < 24; ++h) out.push_back({first, h});
      break;
    case DashboardChartUnit::year:
      for (int m = 1; m <= 12; ++m) out.push_back({{first.year, m, 1}, 0});
      break;
    case DashboardChartUnit::month:
    case DashboardChartUnit::range:
      // The last day is included: 30 January to 2 February gives four buckets, and a start equal
      // to the end gives one.
      for (CivilDate d = first; !(*calendar_.end() < d); d = addDays(d, 1)) out.push_back({d, 0});
      break;
  }
  return out;
}

// Does not check that the instant lies inside the period; salesPoints() filters by time before it
// asks.
ChartBucket DashboardChartPeriod::bucketFor(const DateTime& instant) const {
  const DateTime shop = reportShopTime(instant);
  const CivilDate date{shop.year(), shop.month(), shop.day()};
  switch (unit_) {
    case DashboardChartUnit::day:
      return {date, shop.hour()};
    case DashboardChartUnit::year:
      // Buckets compare by every field, so the day and hour must be flattened just as buckets()
      // does: a sale on 17 March goes to day 1 of month 3, hour 0.
      return {{date.year, date.month, 1}, 0};
    default:
      return {date, 0};
  }
}

std::string DashboardChartPeriod::bucketLabel(const ChartBucket& bucket) const {
  char buf[32];
  switch (unit_) {
    case DashboardChartUnit::day:
      std::snprintf(buf, sizeof buf, "%02d:00", bucket.hour);
      return buf;
    case DashboardChartUnit::year:
      return std::string(thaiMonthAbbreviation(bucket.date.month));
    default:
      return std::to_string(bucket.date.day) + "/" + std::to_string(bucket.date.month);
  }
}

std::string DashboardChartPeriod::groupingLabel() const {
  switch (unit_) {
    case DashboardChartUnit::day:
      return "ยอดขายรายชั่วโมง · เวลาไทย";
    case DashboardChartUnit::year:
      return "ยอดขายรายเดือน · เวลาไทย";
    default:
      return "ยอดขายรายวัน · เวลาไทย";
  }
}

std::string DashboardChartPeriod::label() const {
  const CivilDate first = *calendar_.start();
  switch (unit_) {
    case DashboardChartUnit::day:
      return ReportPeriod::dateLabel(first);
    case DashboardChartUnit::month:
      return std::string(thaiMonthAbbreviation(first.month)) + " " + std::to_string(first.year);
    case DashboardChartUnit::year:
      return "ปี " + std::to_string(first.year);
    case DashboardChartUnit::range:
      break;
  }
  return calendar_.label();
}

std::vector<std::pair<ChartBucket, double>> DashboardChartPeriod::salesPoints(const std::vector<Sale>& sales,
                                                                              const DateTime& now) const {
  const DateTime from = start();
  const DateTime until = endExclusive();
  std::map<ChartBucket, double> totals;
  for (const Sale& sale : sales) {
    if (sale.status == SaleStatus::voided || !hasGoodsLine(sale)) continue;
    // The start is inclusive and the end exclusive, while a sale made exactly at now still counts.
    if (sale.createdAt.isBefore(from) || !sale.createdAt.isBefore(until) || sale.createdAt.isAfter(now)) continue;
    totals[bucketFor(sale.createdAt)] += sale.retailTotal();
  }
  std::vector<std::pair<ChartBucket, double>> out;
  for (const ChartBucket& bucket : buckets()) {
    auto it = totals.find(bucket);
    // A bucket without a counted sale gives no point rather than a zero, but one whose sales add
    // up to zero still gives a point.
    if (it != totals.end()) out.emplace_back(bucket, it->second);
  }
  return out;
}

}  // namespace tamberlo
