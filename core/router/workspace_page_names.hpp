#pragma once

#include <array>
#include <stdexcept>
#include <string>
#include <string_view>

namespace tamberlo {

// A page name outside the workspace table.
class UnknownWorkspacePage : public std::invalid_argument {
 public:
  explicit UnknownWorkspacePage(std::string name);
  const std::string& name() const { return name_; }

 private:
  std::string name_;
};

// True for the names the workspace registry builds (letter case counts).
bool isWorkspacePageName(std::string_view name);
// Throws UnknownWorkspacePage for any other name.
void requireWorkspacePageName(std::string_view name);

// The detailed report kinds by name, in the order of their enumeration.
inline constexpr std::array<std::string_view, 20> kShopReportKindNames{
    "daily",          "receipts",    "products",      "categories", "payments", "staff",       "members",
    "memberBalances", "expiry",      "points",        "credit",     "expenses", "purchaseTax", "shifts",
    "cashMoves",      "withdrawals", "cancellations", "delivery",   "stock",    "afterSales",
};

// The detailed report kind a "/admin/reports/detail/:kind" value opens: the
// kind of exactly that name, else "daily".
std::string shopReportKindForPath(std::string_view value);

}  // namespace tamberlo
