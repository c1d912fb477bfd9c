/*
 * Voids or edits a bill and moves its stock in one commit, by handing the queue a function to call
 * with the bill as it holds it. That function moves the ledger and returns the level rows to store
 * beside the bill, with an undo that moves the ledger back. It also fills a shared
 * BillStockChange, which the coroutine returns once the queue is done.
 */
#include "services/sync/bill_stock_change.hpp"

#include <memory>

namespace tamberlo {

namespace {

using StockMoved = MemorySaleQueue::StockMoved;

MemorySaleQueue::StockMove voidStockMove(StockLedger& ledger, StockLevelStore& levels,
                                         const std::shared_ptr<BillStockChange>& change) {
  return [&ledger, &levels, change](const Sale& before, const Sale&) -> StockMoved {
    change->made = true;
    // No stock was taken off for this bill, so there is nothing to put back and no level rows join
    // the commit.
    if (!before.stockApplied) return {};
    change->stockMoved = true;
    change->changed = ledger.reverseSale(before);
    // The undo keeps its own copy of the bill, since the reference may be gone when it runs.
    return {.texts = levels.rowsFor(before.storeId, change->changed, ledger),
            .undo = [&ledger, &levels, sold = before] {
              return levels.rowsFor(sold.storeId, ledger.applySale(sold), ledger);
            }};
  };
}

MemorySaleQueue::StockMove editStockMove(StockLedger& ledger, StockLevelStore& levels,
                                         const std::shared_ptr<BillStockChange>& change) {
  return [&ledger, &levels, change](const Sale& before, const Sale& after) -> StockMoved {
    change->made = true;
    if (!before.stockApplied) return {};
    change->stockMoved = true;
    // If a line goes from 2 to 5, 3 more are taken off; the undo swaps the two bills and gives
    // those 3 back.
    change->changed = ledger.applyLineDelta(before, after);
    return {.texts = levels.rowsFor(before.storeId, change->changed, ledger),
            .undo = [&ledger, &levels, stored = before, edited = after] {
              return levels.rowsFor(stored.storeId, ledger.applyLineDelta(edited, stored), ledger);
            }};
  };
}

}  // namespace

Future<BillStockChange> voidBillWithStock(MemorySaleQueue& queue, StockLedger& ledger, StockLevelStore& levels,
                                          const std::string& givenSaleId, const std::string& givenStoreId,
                                          const std::string& givenReason) {
  // The parameters are references that may end while the coroutine waits, so copies are taken
  // before the first wait.
  const std::string saleId = givenSaleId;
  const std::string storeId = givenStoreId;
  const std::string reason = givenReason;
  auto change = std::make_shared<BillStockChange>();
  const Future<SaleRow> voiding = queue.voidSale(saleId, storeId, reason, voidStockMove(ledger, levels, change));
  change->bill = co_await voiding;
  co_return *change;
}

Future<BillStockChange> editBillWithStock(MemorySaleQueue& queue, StockLedger& ledger, StockLevelStore& levels,
                                          const Sale& givenEdited) {
  const Sale edited = givenEdited;
  auto change = std::make_shared<BillStockChange>();
  const Future<void> updating = queue.update(edited, editStockMove(ledger, levels, change));
  co_await updating;
  // update returns no row, so the bill is read from the queue after the commit.
  change->bill = queue.get(edited.id, edited.storeId);
  co_return *change;
}

}  // namespace tamberlo
