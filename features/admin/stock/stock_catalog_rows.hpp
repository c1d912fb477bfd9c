#pragma once

#include <chrono>
#include <cstdint>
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
// in blocks of a fixed size, so 100,000 products cost no string each, and
// adding one never moves megabytes of text on the loop.
class StockCatalogRows {
 public:
  size_t size() const { return texts_.size(); }
  std::string_view id(size_t i) const {
    const Texts& texts = texts_[i];
    return text(texts.block, texts.offset, texts.idLength);
  }
  std::string_view name(size_t i) const {
    const Texts& texts = texts_[i];
    return text(texts.block, texts.offset + texts.idLength, texts.nameLength);
  }
  double cost(size_t i) const { return cost_[i]; }
  double price(size_t i) const { return price_[i]; }
  double stock(size_t i) const { return stock_[i]; }

  void reserve(size_t count);
  void add(std::string_view id, std::string_view name, double cost, double price, double stock);

 private:
  // Where a row's id, then its name, sit.
  struct Texts {
    uint32_t block;
    uint32_t offset;
    uint32_t idLength;
    uint32_t nameLength;
  };
  std::string_view text(uint32_t block, uint32_t offset, uint32_t length) const {
    return std::string_view(blocks_[block]).substr(offset, length);
  }

  std::vector<std::string> blocks_;
  std::vector<Texts> texts_;
  std::vector<double> cost_;
  std::vector<double> price_;
  std::vector<double> stock_;
};

// Gathers the rows a slice per loop turn (of about `slice` each), over the
// places the products held when the walk began: a product added meanwhile
// waits for the next gathering, one leaving its place starts the walk again,
// and values are read as the walk reaches them. Index and ledger must
// outlive the gathering.
Future<std::shared_ptr<const StockCatalogRows>> gatherStockCatalogRows(
    Scheduler& scheduler, const CatalogIndex& index, const StockLedger& ledger,
    std::chrono::milliseconds slice = std::chrono::milliseconds(6));

}  // namespace tamberlo
