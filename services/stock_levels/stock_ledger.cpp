/*
 * Holds one level per product in memory and moves the levels by the lines of sales. A sale, its
 * reversal and a bill edit all pass the same movesStock check and then go through move, which also
 * follows the pack link and collects the changed ids. Setting a level and hydrating overwrite the
 * map directly, so they follow no pack link and report no ids.
 */
#include "services/stock_levels/stock_ledger.hpp"

#include <map>

namespace tamberlo {

double StockLedger::of(const std::string& productId) const {
  auto it = levels_.find(productId);
  return it == levels_.end() ? 0.0 : it->second;
}

double StockLedger::set(const std::string& productId, double level) {
  levels_[productId] = level;
  return level;
}

void StockLedger::reserve(size_t count) {
  // Grows only when `count` exceeds what the present buckets hold: with 1,000 buckets and a load
  // factor of 1, 800 does nothing and 1,500 rehashes.
  if (float(count) > float(levels_.bucket_count()) * levels_.max_load_factor()) levels_.reserve(count);
}

void StockLedger::hydrateFrom(const std::vector<Product>& products) {
  for (const auto& product : products) levels_[product.id] = product.stock;
}

StockLedger::ChangedIds StockLedger::applySale(const Sale& sale) { return moveLines(sale, -1.0); }

StockLedger::ChangedIds StockLedger::reverseSale(const Sale& sale) { return moveLines(sale, +1.0); }

StockLedger::ChangedIds StockLedger::moveLines(const Sale& sale, double sign) {
  ChangedIds changed;
  for (const auto& line : sale.lines) {
    if (!movesStock(line.productId)) continue;
    move(line.productId, sign * line.qty, changed);
  }
  return changed;
}

StockLedger::ChangedIds StockLedger::applyLineDelta(const Sale& before, const Sale& after) {
  // Quantities per product, walked in first-appearance order: before's ids,
  // then the ids only after has.
  std::vector<std::string> order;
  std::map<std::string, double> sold;
  std::map<std::string, double> soldNow;
  for (const auto& line : before.lines) {
    if (!sold.contains(line.productId)) order.push_back(line.productId);
    sold[line.productId] += line.qty;
  }
  for (const auto& line : after.lines) {
    if (!sold.contains(line.productId) && !soldNow.contains(line.productId)) order.push_back(line.productId);
    soldNow[line.productId] += line.qty;
  }
  ChangedIds changed;
  for (const auto& id : order) {
    if (!movesStock(id)) continue;
    // Totals are compared, so lines merely split or joined cancel out. Going from 2 to 5 gives 3
    // and takes 3 more; a removed product reads as 0 now, so its 2 come back.
    const double delta = soldNow[id] - sold[id];
    if (delta == 0) continue;
    move(id, -delta, changed);
  }
  return changed;
}

// A pack that counts no stock is turned away here, so its base product is not moved either.
bool StockLedger::movesStock(const std::string& productId) const {
  if (!isStockItem(productId)) return false;
  if (!lookup_) return true;
  const std::optional<Product> product = lookup_(productId);
  return !product || product->trackStock;
}

void StockLedger::move(const std::string& productId, double delta, ChangedIds& changed) {
  levels_[productId] = of(productId) + delta;
  changed.insert(productId);
  applyPackLink(productId, changed, delta);
}

// Selling a pack also moves the product it is made of, one step only.
void StockLedger::applyPackLink(const std::string& productId, ChangedIds& changed, double delta) {
  if (!lookup_) return;
  const std::optional<Product> product = lookup_(productId);
  if (!product || !product->packOfId || product->packOfId->empty()) return;
  if (!(product->packQty > 0)) return;
  const std::string& baseId = *product->packOfId;
  if (baseId == productId) return;
  // Two packs of 6 sold give a delta of -2 and take 12 from the base. Writing the level here
  // instead of calling move keeps packs that name each other from recursing.
  levels_[baseId] = of(baseId) + delta * product->packQty;
  changed.insert(baseId);
}

}  // namespace tamberlo
