#pragma once

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "domain/models/catalog/product.hpp"
#include "domain/models/sale/cart_line.hpp"
#include "domain/models/sale/sale.hpp"

namespace tamberlo {

// The till's stock levels in memory, moved by sales, voids and bill edits.
// Never stored by itself: callers write the changed levels back into the
// catalogue and keep them in StockLevelStore, using the set of changed ids
// each change returns.
class StockLedger {
 public:
  using ProductLookup = std::function<std::optional<Product>(const std::string& productId)>;
  using ChangedIds = std::set<std::string>;

  // Without a lookup, pack links are ignored.
  explicit StockLedger(ProductLookup lookup = nullptr) : lookup_(std::move(lookup)) {}

  // 0 for a product without an entry.
  double of(const std::string& productId) const;
  double set(const std::string& productId, double level);
  // Stores each product's stock; a later duplicate wins, others stay.
  void hydrateFrom(const std::vector<Product>& products);
  // Room for `count` levels in all; never a smaller table, as making one
  // moves every level.
  void reserve(size_t count);

  // Lines that are not stock items move nothing.
  ChangedIds applySale(const Sale& sale);
  ChangedIds reverseSale(const Sale& sale);
  // The difference between two versions of one bill.
  ChangedIds applyLineDelta(const Sale& before, const Sale& after);

  // Ids starting with "_" (the delivery line), counter services with their
  // fees ("svc_") and custom-price items are never stock items.
  static bool isStockItem(std::string_view productId) {
    return !productId.starts_with("_") && !isShopServiceId(productId) && !isCustomPriceId(productId);
  }

 private:
  // A catalogue product that counts no stock is not moved. One the lookup
  // does not know still is: the catalogue may not have loaded yet (a bill's
  // stock is replayed at start), and losing that move would be worse.
  bool movesStock(const std::string& productId) const;
  ChangedIds moveLines(const Sale& sale, double sign);
  void move(const std::string& productId, double delta, ChangedIds& changed);
  void applyPackLink(const std::string& productId, ChangedIds& changed, double delta);

  ProductLookup lookup_;
  std::unordered_map<std::string, double> levels_;
};

}  // namespace tamberlo
