/*
 * Turns the catalogue into the rows of an expiry report and supplies their texts and urgency.
 * buildExpiryRows reduces both dates to local midnight, counts whole days between them, drops rows
 * beyond the filter's limit and sorts the rest. The functions keep no state, so the same
 * catalogue, time and filter give the same rows.
 */
#include "features/admin/stock/expiry_report.hpp"

#include <algorithm>

#include "services/catalog/catalog_index.hpp"

namespace tamberlo {

const char* expiryFilterLabel(ExpiryFilter filter) {
  switch (filter) {
    case ExpiryFilter::all:
      return "ทั้งหมด";
    case ExpiryFilter::lt1m:
      return "น้อยกว่า 1 เดือน";
    case ExpiryFilter::lt3m:
      return "น้อยกว่า 3 เดือน";
    case ExpiryFilter::lt6m:
      return "น้อยกว่า 6 เดือน";
    case ExpiryFilter::lt9m:
      return "น้อยกว่า 9 เดือน";
    case ExpiryFilter::lt12m:
      return "น้อยกว่า 12 เดือน";
  }
  return "";
}

// Months are fixed day counts, not calendar months. The limit is exclusive: with lt1m, 29 days
// left is listed and 30 is not.
std::optional<int> expiryFilterLimit(ExpiryFilter filter) {
  switch (filter) {
    case ExpiryFilter::all:
      return std::nullopt;
    case ExpiryFilter::lt1m:
      return 30;
    case ExpiryFilter::lt3m:
      return 90;
    case ExpiryFilter::lt6m:
      return 180;
    case ExpiryFilter::lt9m:
      return 270;
    case ExpiryFilter::lt12m:
      return 365;
  }
  return std::nullopt;
}

DateTime expiryLocalMidnight(const DateTime& time) { return DateTime::local(time.year(), time.month(), time.day()); }

int expiryDaysBetween(const DateTime& today, const DateTime& date) {
  constexpr int64_t kDayUs = 86'400'000'000LL;
  // Integer division truncates toward zero, as whole days do.
  return static_cast<int>((date.microsecondsSinceEpoch() - today.microsecondsSinceEpoch()) / kDayUs);
}

std::vector<ExpiryRow> buildExpiryRows(const CatalogIndex& index, const DateTime& now, ExpiryFilter filter) {
  // The current time is converted to local first, so that today is the local calendar day and not
  // that of another zone.
  const DateTime today = expiryLocalMidnight(now.toLocal());
  const std::optional<int> limit = expiryFilterLimit(filter);
  std::vector<ExpiryRow> rows;
  for (const Product& product : index.products()) {
    if (!product.expiresAt) continue;
    const DateTime date = expiryLocalMidnight(*product.expiresAt);
    const int days = expiryDaysBetween(today, date);
    if (limit && days >= *limit) continue;
    rows.push_back({product, date, days});
  }
  // Products with equal days and equal names keep their catalogue order.
  std::stable_sort(rows.begin(), rows.end(), [](const ExpiryRow& a, const ExpiryRow& b) {
    if (a.daysLeft != b.daysLeft) return a.daysLeft < b.daysLeft;
    return a.product.name < b.product.name;
  });
  return rows;
}

std::string expiryDaysText(int daysLeft) {
  // The sign is dropped because the wording already says expired: -3 is shown as 3 days.
  if (daysLeft < 0) return "หมดอายุแล้ว " + std::to_string(-daysLeft) + " วัน";
  if (daysLeft == 0) return "หมดอายุวันนี้";
  return std::to_string(daysLeft) + " วัน";
}

ExpiryUrgency expiryUrgency(int daysLeft) {
  if (daysLeft <= 7) return ExpiryUrgency::urgent;
  if (daysLeft <= 30) return ExpiryUrgency::soon;
  return ExpiryUrgency::later;
}

}  // namespace tamberlo
