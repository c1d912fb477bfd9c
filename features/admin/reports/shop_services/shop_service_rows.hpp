#pragma once

#include <optional>
#include <string>
#include <vector>

#include "domain/models/counter_services/shop_service_kind.hpp"
#include "services/reports/report_period.hpp"
#include "services/reports/report_sales_state.hpp"

namespace tamberlo {

// One bill with counter services: its kind, the amount passed on for the
// customer, the shop's fee and the names of its service lines.
struct ShopServiceRow {
  SaleRow sale;
  ShopServiceKind kind = ShopServiceKind::topup;
  double amount = 0;
  double fee = 0;
  std::vector<std::string> names;

  double total() const { return amount + fee; }
};

std::optional<ShopServiceKind> shopServiceKindFromProductId(const std::string& productId);
std::optional<ShopServiceKind> shopServiceKindFromName(const std::string& name);

// The bills of the sales (in their order) that hold services, voided ones
// left out.
std::vector<ShopServiceRow> shopServiceRowsFromSales(const std::vector<SaleRow>& sales);

// The rows shown: in the period, of the kind (none: every kind), matching
// the search text (trimmed, lower case) in the receipt number, the seller,
// the kind's label or a service name. Over newest-first sales.
std::vector<ShopServiceRow> shownShopServiceRows(const std::vector<SaleRow>& sales, const ReportPeriod& period,
                                                 std::optional<ShopServiceKind> kind, const std::string& search);

// The rows as the report's CSV: one header line and a line per row, each
// ended by a line feed, after a byte-order mark. The receipt number, the
// seller and the details are quoted when they hold a comma, a double quote
// or a line feed, and text cells are guarded against formulas.
std::string shopServicesCsv(const std::vector<ShopServiceRow>& rows);

}  // namespace tamberlo
