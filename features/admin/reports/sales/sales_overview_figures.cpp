/*
 * Turns a period's merged sales into the sales overview's figures. computeSalesOverview walks the
 * sales once, counting voided, active and unsynced ones and building a list of product bills with
 * shop services taken out. Revenue, cost and the groupings by time, payment and product are then
 * computed from that one list, so they agree on which bills count. The label helpers choose their
 * chart period the same way the time grouping does, so ask for a label with the period its bucket
 * was built from.
 */
#include "features/admin/reports/sales/sales_overview_figures.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "core/demo_shop.hpp"
#include "core/format/display_money.hpp"
#include "services/reports/report_payments.hpp"
#include "services/reports/report_shop_time.hpp"

namespace tamberlo {
namespace {

// Retail totals are doubles, so a bill counts as empty within this margin of zero, not by exact
// equality.
constexpr double kOverviewZero = 0.000000001;
// A range longer than this lists only the days that hold bills.
constexpr int64_t kOverviewFilledRangeDays = 91;

// No value for all time, which has no start or end to lay buckets over; callers then fall back to
// one bucket per shop day.
std::optional<DashboardChartPeriod> overviewChartPeriod(const ReportPeriod& period) {
  if (period.isAllTime()) return std::nullopt;
  return DashboardChartPeriod::fromCalendar(period);
}

const char* overviewWeekday(const CivilDate& date) {
  static const char* const names[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
  // 1970-01-01 was a Thursday.
  const int64_t days = daysFromCivil(date.year, date.month, date.day);
  // In C++ the remainder of a negative day count is negative, so 7 is added before the shift that
  // puts Thursday at index 3. Day 0 gives (0 + 7 + 3) % 7 = 3, "Thu"; day -1 gives 9 % 7 = 2,
  // "Wed".
  return names[((days % 7) + 7 + 3) % 7];
}

std::string overviewDay(const CivilDate& date) { return std::to_string(date.day) + "/" + std::to_string(date.month); }

}  // namespace

uint32_t overviewPaymentColour(PaymentMethod method) {
  switch (method) {
    case PaymentMethod::cash:
      return 0xFFC51436;
    case PaymentMethod::promptPay:
      return 0xFF2563EB;
    case PaymentMethod::card:
      return 0xFF0F766E;
    case PaymentMethod::custom:
      return 0xFFB45309;
    case PaymentMethod::split:
      return 0xFF7C3AED;
  }
  // Reached only by a value outside the listed methods, which then gets the custom colour.
  return 0xFFB45309;
}

// The sums sit in an ordered map, so the result follows the order of ChartBucket whatever the
// order of the bills.
std::vector<OverviewDaySales> overviewSalesByPeriod(const std::vector<SaleRow>& bills, const ReportPeriod& period) {
  const std::optional<DashboardChartPeriod> chart = overviewChartPeriod(period);
  std::map<ChartBucket, OverviewDaySales> buckets;
  for (const SaleRow& row : bills) {
    const Sale& bill = *row;
    if (bill.status == SaleStatus::voided) continue;
    const CivilDate day = reportShopDay(bill.createdAt);
    // Both ends are inclusive. start() and end() are dereferenced only after all time is ruled
    // out.
    if (!period.isAllTime() && (day < *period.start() || *period.end() < day)) continue;
    const ChartBucket bucket = chart ? chart->bucketFor(bill.createdAt) : ChartBucket{day, 0};
    OverviewDaySales& sums = buckets.try_emplace(bucket, OverviewDaySales{bucket}).first->second;
    sums.total += bill.total;
    ++sums.bills;
  }
  if (chart) {
    // Both end days count, hence the + 1: 1 to 31 March is 30 + 1 = 31 days. A range of 91 days is
    // still filled, one of 92 is not.
    const int64_t span = daysFromCivil(period.end()->year, period.end()->month, period.end()->day) -
                         daysFromCivil(period.start()->year, period.start()->month, period.start()->day) + 1;
    if (chart->unit() != DashboardChartUnit::range || span <= kOverviewFilledRangeDays) {
      // Adds the buckets without bills at zero; try_emplace leaves those that already hold sums
      // untouched.
      for (const ChartBucket& bucket : chart->buckets()) buckets.try_emplace(bucket, OverviewDaySales{bucket});
    }
  }
  std::vector<OverviewDaySales> days;
  days.reserve(buckets.size());
  for (auto& [bucket, sums] : buckets) days.push_back(sums);
  return days;
}

// The map holds positions in entries, not pointers, because push_back may move the entries. Method
// and label together form the key, so two labels of one method stay apart.
std::vector<OverviewPaySales> overviewSalesByPayment(const std::vector<SaleRow>& bills) {
  std::vector<OverviewPaySales> entries;
  std::unordered_map<std::string, size_t> byKey;
  std::unordered_set<std::string> countedThisBill;
  for (const SaleRow& row : bills) {
    const Sale& bill = *row;
    countedThisBill.clear();
    for (const ReportPayment& payment : reportSettledPayments(bill)) {
      std::string key = std::string(toName(payment.method)) + ":" + std::string(payment.label);
      auto [it, fresh] = byKey.try_emplace(key, entries.size());
      if (fresh) {
        entries.push_back({payment.method, std::string(payment.label), 0, 0, overviewPaymentColour(payment.method)});
      }
      OverviewPaySales& entry = entries[it->second];
      entry.total += payment.amount;
      // A bill is counted once per entry however many payments it has there: 100 and 50 in cash
      // add 150 to the total and 1 to bills. The key can be moved here because byKey holds its own
      // copy.
      if (countedThisBill.insert(std::move(key)).second) ++entry.bills;
    }
  }
  // A stable sort keeps equal totals in the order they first appeared.
  std::stable_sort(entries.begin(), entries.end(),
                   [](const OverviewPaySales& a, const OverviewPaySales& b) { return a.total > b.total; });
  return entries;
}

std::vector<OverviewProductSales> overviewTopProducts(const std::vector<SaleRow>& bills) {
  // Grouped over views of the bills' own lines: names are copied for the
  // eight shown only, not for every product sold in a year.
  struct Group {
    // The line met first supplies the name and unit shown; with bills newest first, that is the
    // newest bill's wording.
    const CartLine* first;
    double qty = 0;
    double revenue = 0;
  };
  std::vector<Group> groups;
  // The views and the line pointers point into the sales that bills holds, so bills must outlive
  // both containers.
  std::unordered_map<std::string_view, size_t> byId;
  for (const SaleRow& row : bills) {
    for (const CartLine& line : row->lines) {
      auto [it, fresh] = byId.try_emplace(line.productId, groups.size());
      if (fresh) groups.push_back({&line});
      Group& group = groups[it->second];
      group.qty += line.qty;
      // The discount is taken once for the whole line, not per unit: 3 at 20 with 5 off is 55.
      group.revenue += line.unitPrice * line.qty - line.discount;
    }
  }
  // The top by revenue, equal revenues in the order first sold.
  std::vector<size_t> order(groups.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  const size_t shown = std::min<size_t>(8, order.size());
  // Only the first shown positions end up sorted. partial_sort is not stable, so the comparison
  // breaks ties by group index to keep the result fixed.
  std::partial_sort(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(shown), order.end(),
                    [&groups](size_t a, size_t b) {
                      if (groups[a].revenue != groups[b].revenue) return groups[a].revenue > groups[b].revenue;
                      return a < b;
                    });
  std::vector<OverviewProductSales> top;
  for (size_t i = 0; i < shown; ++i) {
    const Group& group = groups[order[i]];
    top.push_back({group.first->productId, group.first->name, group.first->unit, group.qty, group.revenue});
  }
  return top;
}

SalesOverviewFigures computeSalesOverview(const SalesOverviewInputs& inputs) {
  SalesOverviewFigures figures;
  auto bills = std::make_shared<std::vector<SaleRow>>();
  std::optional<ShiftSalesTally> shift;
  if (inputs.openShiftAt) shift.emplace(*inputs.openShiftAt, inputs.now);
  const ReportCatalogFacts noCosts;
  // Without catalog facts an empty set stands in; noCosts is a named local because this reference
  // may point to it until the end.
  const ReportCatalogFacts& costs = inputs.costs ? *inputs.costs : noCosts;
  if (inputs.sales) {
    // The merged list is newest first already.
    for (const SaleRow& row : *inputs.sales) {
      const Sale& sale = *row;
      if (!inputs.period.contains(sale.createdAt)) continue;
      // Placed before the voided check, so voided sales reach the tally too, but after the period
      // check, so sales of the shift outside the period do not.
      if (shift && shift->inWindow(sale)) shift->add(sale);
      if (sale.status == SaleStatus::voided) {
        ++figures.voided;
        continue;
      }
      ++figures.activeSales;
      figures.service += sale.shopServiceTotal();
      if (!sale.cloudSynced && !DemoShop::isDemo(sale.storeId)) ++figures.pendingSync;
      // A bill with services only has already been added to activeSales and service, but stays out
      // of the product bills. The absolute value keeps bills with a negative total in.
      if (std::abs(sale.retailTotal()) <= kOverviewZero) continue;
      // A bill without a shop service is its own tax-filing copy: it is
      // shared, not copied (a year of copies takes the worker seconds).
      bills->push_back(sale.hasShopService() ? std::make_shared<const Sale>(sale.forTaxFiling()) : row);
    }
  }
  for (const SaleRow& row : *bills) {
    const Sale& bill = *row;
    figures.sales += bill.total;
    for (const CartLine& line : bill.lines) {
      // The same rule as profitLineCost in the sales profit figures; change both together or the
      // two costs drift apart.
      if (line.isShopService() || !bill.reversesCost(line)) continue;
      figures.cost += resolveLineCost(costs, line, inputs.approxCostPercent);
    }
  }
  figures.bills = static_cast<int64_t>(bills->size());
  figures.days = overviewSalesByPeriod(*bills, inputs.period);
  figures.payments = overviewSalesByPayment(*bills);
  figures.topProducts = overviewTopProducts(*bills);
  if (shift) figures.openShift = shift->summary();
  // Moved last, because the groupings above still read the list.
  figures.productBills = std::move(bills);
  return figures;
}

std::string overviewMargin(double sales, double cost) {
  // Avoids dividing by zero and a meaningless percent on negative sales. Sales of 200 with a cost
  // of 150 give "25.0%".
  if (sales <= 0) return "-";
  char text[32];
  std::snprintf(text, sizeof text, "%.1f%%", (sales - cost) / sales * 100);
  return text;
}

std::string overviewBucketLabel(const ReportPeriod& period, const ChartBucket& bucket) {
  const std::optional<DashboardChartPeriod> chart = overviewChartPeriod(period);
  return chart ? chart->bucketLabel(bucket) : overviewDay(bucket.date);
}

std::string overviewBucketDetail(const ReportPeriod& period, const ChartBucket& bucket) {
  const std::string label = overviewBucketLabel(period, bucket);
  if (!period.isAllTime() && period.unit() == ReportPeriodUnit::day) {
    char next[8];
    // The end of the bucket's hour: 9 gives "10:00" and 23 gives "24:00".
    std::snprintf(next, sizeof next, "%02d:00", bucket.hour + 1);
    return label + " – " + next;
  }
  if (!period.isAllTime() && period.unit() == ReportPeriodUnit::year) {
    return label + " " + std::to_string(bucket.date.year);
  }
  return std::string(overviewWeekday(bucket.date)) + " " + overviewDay(bucket.date);
}

std::string overviewBucketSubLabel(const ReportPeriod& period, const ChartBucket& bucket) {
  if (!period.isAllTime() && period.unit() == ReportPeriodUnit::year) return std::to_string(bucket.date.year);
  if (!period.isAllTime() && period.unit() == ReportPeriodUnit::day) return "";
  // All time ends here as well, since its buckets are single days.
  return overviewWeekday(bucket.date);
}

std::string overviewCashDifference(std::optional<double> difference) {
  if (!difference) return "-";
  if (*difference == 0) return "ตรงยอด";
  // Only the plus is added here; a minus is left to formatDisplayMoney.
  if (*difference > 0) return "+" + formatDisplayMoney(*difference);
  return formatDisplayMoney(*difference);
}

}  // namespace tamberlo
