/*
 * Copies the catalogue into compact columns in slices, so the loop stays free between them.
 * gatherStockCatalogRows walks the index by place and passes each product to add, which appends
 * its texts to the current block and its figures to parallel vectors. Every add fills all columns,
 * so one row number fits them all.
 */
#include "features/admin/stock/stock_catalog_rows.hpp"

#include <algorithm>

#include "platform/async/loop_slice.hpp"
#include "platform/async/off_loop.hpp"
#include "services/catalog/catalog_index.hpp"
#include "services/stock_levels/stock_ledger.hpp"

namespace tamberlo {

namespace {

// Big enough that 100,000 products take about fifty blocks, small enough
// that starting one costs the loop little.
constexpr size_t kTextBlock = 64 * 1024;

}  // namespace

void StockCatalogRows::reserve(size_t count) {
  texts_.reserve(count);
  cost_.reserve(count);
  price_.reserve(count);
  stock_.reserve(count);
}

void StockCatalogRows::add(std::string_view id, std::string_view name, double cost, double price, double stock) {
  const size_t length = id.size() + name.size();
  // A block is never grown past its reserve, so its text does not move. With 65,536 bytes reserved
  // and 65,530 used, a 10-byte pair opens a new block; a pair longer than a whole block gets one
  // of its own size.
  if (blocks_.empty() || blocks_.back().capacity() - blocks_.back().size() < length) {
    blocks_.emplace_back().reserve(std::max(kTextBlock, length));
  }
  std::string& block = blocks_.back();
  // The offset is the block's size before the texts are appended, so this entry must be pushed
  // first.
  texts_.push_back({.block = static_cast<uint32_t>(blocks_.size() - 1),
                    .offset = static_cast<uint32_t>(block.size()),
                    .idLength = static_cast<uint32_t>(id.size()),
                    .nameLength = static_cast<uint32_t>(name.size())});
  block += id;
  block += name;
  cost_.push_back(cost);
  price_.push_back(price);
  stock_.push_back(stock);
}

Future<std::shared_ptr<const StockCatalogRows>> gatherStockCatalogRows(Scheduler& scheduler, const CatalogIndex& index,
                                                                       const StockLedger& ledger,
                                                                       std::chrono::milliseconds slice) {
  // The walk goes by place, cold in the cache: listing the ids first in one
  // pass held the loop for 13-18 ms at 100,000 products.
  for (;;) {
    co_await nextLoopTurn(scheduler);
    const uint64_t layout = index.layout();
    const size_t count = index.placeCount();
    std::shared_ptr<StockCatalogRows> rows = freedOffLoop(scheduler, StockCatalogRows{});
    rows->reserve(index.length());
    LoopSlice turn(scheduler, slice);
    bool moved = false;
    for (size_t place = 0; place < count; ++place) {
      if (turn.spent()) {
        co_await turn.yield();
        // A changed layout means place numbers may now point elsewhere, so the partial rows are
        // dropped and a fresh set is started.
        moved = index.layout() != layout;
        if (moved) break;
      }
      const Product* product = index.atPlace(place);
      if (product == nullptr) continue;
      rows->add(product->id, product->name, product->cost, product->price, ledger.of(product->id));
    }
    if (!moved) co_return rows;
  }
}

}  // namespace tamberlo
