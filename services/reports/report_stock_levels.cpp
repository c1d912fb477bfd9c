/*
 * Copies the ledger's level for each product into a map, giving the loop a turn between slices.
 * With 12000 products it copies 5000, 5000 and 2000, and yields twice.
 */
#include "services/reports/report_stock_levels.hpp"

#include <algorithm>

#include "platform/async/off_loop.hpp"

namespace tamberlo {
namespace {

// Levels copied in one turn of the loop: well under a millisecond's work.
constexpr size_t kStockLevelsPerTurn = 5000;

}  // namespace

Future<std::shared_ptr<const ReportStockLevels>> reportStockLevelsInSlices(
    Scheduler& scheduler, const StockLedger& ledger, std::shared_ptr<const std::vector<Product>> products) {
  const std::shared_ptr<ReportStockLevels> levels = freedOffLoop(scheduler, ReportStockLevels{});
  // Without a product list the result is an empty map, not a null pointer.
  if (!products) co_return levels;
  levels->reserve(products->size());
  for (size_t from = 0; from < products->size(); from += kStockLevelsPerTurn) {
    const size_t end = std::min(products->size(), from + kStockLevelsPerTurn);
    for (size_t i = from; i < end; ++i) {
      const std::string& id = (*products)[i].id;
      levels->insert_or_assign(id, ledger.of(id));
    }
    // Yields only while products remain, so a catalogue that fits one slice completes without
    // waiting for another turn.
    if (end < products->size()) co_await nextLoopTurn(scheduler);
  }
  co_return levels;
}

}  // namespace tamberlo
