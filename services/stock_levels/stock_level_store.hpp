#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/async/future.hpp"
#include "platform/async/scheduler.hpp"
#include "platform/storage/preferences.hpp"
#include "platform/time/clock.hpp"
#include "platform/time/date_time.hpp"
#include "services/stock_levels/stock_ledger.hpp"
#include "services/stock_levels/stock_write_order.hpp"

namespace tamberlo {

using StoredStockLevels = std::unordered_map<std::string, StoredStockLevel>;

// The levels the ledger moved, kept so that they outlive the run: one
// preference value per product, {storeId, productId, stock, at, seq}, under
// the row prefix, the normalised shop code and the product id (seq: the
// order of the write on this device). Each row is a shop record of its own
// for the write fence and the deleted-shop clean-up. The rows always go in
// the commit of what moved them: a new sale's with its row, a later take's
// with its stock mark (MemorySaleQueue), a void's or an edit's with the bill, a withdrawal's
// with its list; a stock edit drops them in the commit of its patch.
class StockLevelStore {
 public:
  using Texts = std::vector<std::pair<std::string, std::string>>;

  StockLevelStore(Preferences& preferences, Scheduler& scheduler, Clock& clock)
      : preferences_(preferences), scheduler_(scheduler), clock_(clock) {}

  static std::string keyFor(std::string_view storeId, std::string_view productId);
  static std::vector<std::string> keysFor(std::string_view storeId, const std::vector<std::string>& productIds);

  // The rows of the products' current ledger levels, stamped now.
  Texts rowsFor(std::string_view storeId, const StockLedger::ChangedIds& changed, const StockLedger& ledger) const;

  // The shop's stored levels with the marks of its patch stock, read and
  // decoded on a worker where the store can be read so, else a page per
  // turn of the loop and decoded on a worker.
  Future<std::shared_ptr<const StoredStockLevels>> load(std::string storeId) const;
  // The levels of the rows filed under their very key. Touches nothing
  // shared, so a worker thread may run it.
  static StoredStockLevels decode(std::string_view storeId, const Texts& rows, std::string_view marks = {});

 private:
  Preferences& preferences_;
  Scheduler& scheduler_;
  Clock& clock_;
};

}  // namespace tamberlo
