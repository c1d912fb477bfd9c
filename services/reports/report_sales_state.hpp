#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/time/date_time.hpp"
#include "services/sync/sale_history_lock.hpp"

namespace tamberlo {

// One shared, never changed list of sales. Holders compare the pointer, so
// telling a year of sales apart never walks it.
using ReportSalesList = std::shared_ptr<const std::vector<SaleRow>>;

// The state of one cloud history, replaced whole on every change.
struct ReportSalesState {
  ReportSalesList sales;  // the last successful load, in load order; null before one
  bool loading = false;
  std::optional<std::string> message;  // the notice of the last failed load
  std::optional<DateTime> loadedAt;    // local time the last successful load ended

  bool operator==(const ReportSalesState&) const = default;
};

// The sales of a state, an empty list before the first load.
const std::vector<SaleRow>& reportSalesOf(const ReportSalesState& state);

}  // namespace tamberlo
