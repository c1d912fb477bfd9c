#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/async/future.hpp"

namespace tamberlo {

class CatalogIndex;
class Scheduler;
class StockLedger;

// What the stock pages work out off the loop, of every catalogue product in
// index order: id, name, cost, price and ledger stock. Texts sit end to end
// in one block, so 100,000 products cost no string each.
class StockCatalogRows {
 public:
  size_t size() const { return cost_.size(); }
  std::string_view id(size_t i) const { return part(2 * i); }
  std::string_view name(size_t i) const { return part(2 * i + 1); }
  double cost(size_t i) const { return cost_[i]; }
  double price(size_t i) const { return price_[i]; }
  double stock(size_t i) const { return stock_[i]; }

  void reserve(size_t count);
  void add(std::string_view id, std::string_view name, double cost, double price, double stock);

 private:
  std::string_view part(size_t i) const;

  std::string text_;
  std::vector<size_t> ends_;
  std::vector<double> cost_;
  std::vector<double> price_;
  std::vector<double> stock_;
};

// Gathers the rows a slice per loop turn; products removed meanwhile are
// left out. Index and ledger must outlive the gathering.
Future<std::shared_ptr<const StockCatalogRows>> gatherStockCatalogRows(Scheduler& scheduler, const CatalogIndex& index,
                                                                       const StockLedger& ledger);

}  // namespace tamberlo
