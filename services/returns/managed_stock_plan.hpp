#pragma once

#include <map>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "domain/models/sale/sale.hpp"

namespace tamberlo {

// What one version of a sale should have taken from the shop's shared stock
// and what is still to apply.
struct ManagedStockPlan {
  // Product id → quantity this version applies (negative takes stock away),
  // with explicit zeros for products recorded earlier and no longer sold.
  std::map<std::string, double> quantities;
  // Product id → quantity still to apply; only amounts above 1e-8.
  std::map<std::string, double> deltas;
};

// Compares the local sale with what its cloud receipt (none when the receipt
// is not in the cloud) already recorded against the shared products of
// `stockManagedSince` (product id → ISO-8601 time sharing began). A sale
// made before a product became shared is already in the level sharing
// started at. Throws ReturnError when the sale was returned against and its
// amounts or lines changed since.
ManagedStockPlan managedStockPlan(const Sale& sale, const nlohmann::ordered_json& stockManagedSince,
                                  const std::optional<nlohmann::ordered_json>& receipt);

}  // namespace tamberlo
