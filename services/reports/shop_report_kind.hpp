#pragma once

#include <array>
#include <string_view>

namespace tamberlo {

// The twenty detailed shop reports, in the order of their names in
// kShopReportKindNames (core/router), which the report page addresses.
enum class ShopReportKind {
  daily,
  receipts,
  products,
  categories,
  payments,
  staff,
  members,
  memberBalances,
  expiry,
  points,
  credit,
  expenses,
  purchaseTax,
  shifts,
  cashMoves,
  withdrawals,
  cancellations,
  delivery,
  stock,
  afterSales,
};

inline constexpr size_t kShopReportKindCount = 20;

std::string_view toName(ShopReportKind kind);
// The kind of exactly that name, else daily.
ShopReportKind shopReportKindFromName(std::string_view name);
// The Thai title of the report page and of its tile.
std::string_view thaiTitle(ShopReportKind kind);
// Every kind, in order.
const std::array<ShopReportKind, kShopReportKindCount>& allShopReportKinds();

}  // namespace tamberlo
