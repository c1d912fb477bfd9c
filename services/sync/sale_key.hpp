#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>

#include "domain/models/sale/sale.hpp"

namespace tamberlo {

// Where one sale lives in the queue: its id within its shop's scope. Two
// shops may use the same sale id; one shop code written as 66… or 0… is one
// scope.
struct SaleKey {
  std::string saleId;
  std::string scope;  // "store:" + normal code, or "unscoped:" + storeId as stored

  static SaleKey of(std::string_view storeId, std::string_view saleId);
  static SaleKey of(const Sale& sale) { return of(sale.storeId, sale.id); }

  // The key's part of a preference key: URL-safe Base64 (padded) of the
  // compact JSON array [scope, saleId].
  std::string storageSuffix() const;
  // The key a storage suffix was made from; none for any other text.
  static std::optional<SaleKey> fromStorageSuffix(std::string_view suffix);

  bool operator==(const SaleKey&) const = default;
};

struct SaleKeyHash {
  size_t operator()(const SaleKey& key) const;
};

using SaleKeySet = std::unordered_set<SaleKey, SaleKeyHash>;

}  // namespace tamberlo
