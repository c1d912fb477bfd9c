/*
 * Sorts products into ranges by the days since they last sold. The bills are first reduced to one
 * time per product; the report then looks each product up, adds it to its range, and orders the
 * rows and works out shares once the total is complete. Everything comes from the arguments and
 * one constant table, with no state kept between calls.
 */
#include "features/admin/stock/sunk_cost_report.hpp"

#include <algorithm>
#include <cmath>

namespace tamberlo {

// The ranges follow each other without gaps and the last is open, so every count from 1 up finds
// one; kNeverSoldDays lands in the last.
const std::array<SunkCostBucket, kSunkCostBucketCount> kSunkCostBuckets = {{
    {"ขายออก 1 - 3 วัน", 1, 3, false},
    {"ขายออก 4 - 7 วัน", 4, 7, false},
    {"ขายออก 8 - 14 วัน", 8, 14, false},
    {"ขายออก 15 - 21 วัน", 15, 21, true},
    {"ขายออก 22 - 30 วัน", 22, 30, true},
    {"ขายออก 31+ วัน", 31, std::nullopt, false},
}};

SunkCostLastSales sunkCostLastSales(const std::vector<std::shared_ptr<const Sale>>& sales) {
  SunkCostLastSales last;
  for (const auto& sale : sales) {
    if (sale->status == SaleStatus::voided) continue;
    for (const CartLine& line : sale->lines) {
      // Inserts only for a product not met before; otherwise the later time wins, so the bills may
      // come in any order.
      auto [at, added] = last.try_emplace(line.productId, sale->createdAt);
      if (!added && sale->createdAt.isAfter(at->second)) at->second = sale->createdAt;
    }
  }
  return last;
}

int sunkCostDaysSince(const DateTime& sale, const DateTime& todayMidnight) {
  constexpr int64_t kDayUs = 86'400'000'000LL;
  // Counting from midnight to midnight gives calendar days: a sale at 23:50 is one day old at
  // 00:10.
  const DateTime saleMidnight = DateTime::local(sale.year(), sale.month(), sale.day());
  return static_cast<int>((todayMidnight.microsecondsSinceEpoch() - saleMidnight.microsecondsSinceEpoch()) / kDayUs);
}

namespace {

std::optional<size_t> sunkCostBucketOf(int days) {
  for (size_t i = 0; i < kSunkCostBuckets.size(); ++i) {
    const SunkCostBucket& bucket = kSunkCostBuckets[i];
    if (bucket.firstDay <= days && (!bucket.lastDay || *bucket.lastDay >= days)) return i;
  }
  return std::nullopt;
}

}  // namespace

SunkCostReport buildSunkCostReport(const StockCatalogRows& products, const SunkCostLastSales& lastSales,
                                   const DateTime& now, double approxCostPercent) {
  const DateTime local = now.toLocal();
  const DateTime today = DateTime::local(local.year(), local.month(), local.day());
  SunkCostReport report;
  for (size_t i = 0; i < products.size(); ++i) {
    const std::string id(products.id(i));
    const double stock = products.stock(i);
    const auto sold = lastSales.find(id);
    const bool everSold = sold != lastSales.end();
    // With neither a sale nor stock there is nothing to show. A product that did sell stays listed
    // even at zero stock.
    if (!everSold && stock == 0) continue;
    const int days = everSold ? sunkCostDaysSince(sold->second, today) : kNeverSoldDays;
    // Leaves out products sold today, and those whose last sale is dated after today.
    if (days < 1) continue;
    const std::optional<size_t> bucket = sunkCostBucketOf(days);
    if (!bucket) continue;
    // Without a recorded cost, a percentage of the price stands in: a price of 200 at 60 percent
    // counts as 120.
    const double unitCost = products.cost(i) > 0 ? products.cost(i) : products.price(i) * approxCostPercent / 100;
    const double value = unitCost * stock;
    // The total adds absolute values while the range keeps signed ones. Rows of 300 and -100 in
    // one range give a total of 400, a cost of 200 and a share of 50 percent.
    report.total += std::fabs(value);
    SunkCostRange& range = report.ranges[*bucket];
    range.pieces += stock;
    range.cost += value;
    range.rows.push_back(
        {id, std::string(products.name(i)), everSold ? std::optional(sold->second) : std::nullopt, days, stock, value});
  }
  for (SunkCostRange& range : report.ranges) {
    std::sort(range.rows.begin(), range.rows.end(), [](const SunkCostRow& a, const SunkCostRow& b) {
      if (a.value != b.value) return a.value > b.value;
      return a.name < b.name;
    });
    range.share = report.total > 0 ? std::fabs(range.cost) / report.total * 100 : 0;
  }
  return report;
}

}  // namespace tamberlo
