#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "domain/models/sale/sale.hpp"
#include "features/admin/stock/stock_catalog_rows.hpp"
#include "platform/time/date_time.hpp"

namespace tamberlo {

// One range of days since the last sale.
struct SunkCostBucket {
  const char* label;
  int firstDay;
  std::optional<int> lastDay;  // none: open-ended
  bool marked;
};
inline constexpr size_t kSunkCostBucketCount = 6;
extern const std::array<SunkCostBucket, kSunkCostBucketCount> kSunkCostBuckets;

// Days shown for a product no bill on the device sold.
inline constexpr int kNeverSoldDays = 9999;

// The latest `createdAt` of a line per product over every bill not voided.
using SunkCostLastSales = std::unordered_map<std::string, DateTime>;
SunkCostLastSales sunkCostLastSales(const std::vector<std::shared_ptr<const Sale>>& sales);

struct SunkCostRow {
  std::string productId;
  std::string name;
  std::optional<DateTime> lastSale;
  int days = 0;
  double stock = 0;
  double value = 0;
};

struct SunkCostRange {
  std::vector<SunkCostRow> rows;  // by value, largest first, then by name
  double pieces = 0;
  double cost = 0;
  double share = 0;  // percent of the total of absolute values
};

struct SunkCostReport {
  std::array<SunkCostRange, kSunkCostBucketCount> ranges;
  double total = 0;
};

// Whole days from the sale's own calendar date to today's local midnight.
int sunkCostDaysSince(const DateTime& sale, const DateTime& todayMidnight);

// Products in catalogue order; `now` is the device's local time.
SunkCostReport buildSunkCostReport(const StockCatalogRows& products, const SunkCostLastSales& lastSales,
                                   const DateTime& now, double approxCostPercent);

}  // namespace tamberlo
