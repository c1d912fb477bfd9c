#include "features/admin/stock_catalog_rows.hpp"

#include "services/catalog/catalog_index.hpp"
#include "services/catalog/loop_slice.hpp"
#include "services/catalog/off_loop.hpp"
#include "services/catalog/product_id_list.hpp"
#include "services/catalog/stock_ledger.hpp"

namespace tamberlo {

void StockCatalogRows::reserve(size_t count) {
  // Room for an id and a Thai name each, so the block seldom grows (copying
  // megabytes) in the middle of a slice.
  text_.reserve(48 * count);
  ends_.reserve(2 * count);
  cost_.reserve(count);
  price_.reserve(count);
  stock_.reserve(count);
}

void StockCatalogRows::add(std::string_view id, std::string_view name, double cost, double price, double stock) {
  text_ += id;
  ends_.push_back(text_.size());
  text_ += name;
  ends_.push_back(text_.size());
  cost_.push_back(cost);
  price_.push_back(price);
  stock_.push_back(stock);
}

std::string_view StockCatalogRows::part(size_t i) const {
  const size_t from = i == 0 ? 0 : ends_[i - 1];
  return std::string_view(text_).substr(from, ends_[i] - from);
}

Future<std::shared_ptr<const StockCatalogRows>> gatherStockCatalogRows(Scheduler& scheduler, const CatalogIndex& index,
                                                                       const StockLedger& ledger) {
  // The ids in one pass; the products are then read by id, a slice a turn.
  const auto ids = std::make_shared<const ProductIdList>(index);
  std::shared_ptr<StockCatalogRows> rows = freedOffLoop(scheduler, StockCatalogRows{});
  rows->reserve(index.length());
  LoopSlice slice(scheduler);
  co_await slice.yield();
  for (const std::string_view id : *ids) {
    if (slice.spent()) co_await slice.yield();
    const Product* product = index.byId(id);
    if (product == nullptr) continue;
    rows->add(id, product->name, product->cost, product->price, ledger.of(product->id));
  }
  co_return rows;
}

}  // namespace tamberlo
