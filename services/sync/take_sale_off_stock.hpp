#pragma once

#include <memory>

#include "domain/models/sale/sale.hpp"
#include "platform/async/future.hpp"
#include "services/stock_levels/stock_ledger.hpp"
#include "services/stock_levels/stock_level_store.hpp"
#include "services/sync/sale_queue.hpp"

namespace tamberlo {

class CatalogIndex;

struct SaleTakenOffStock {
  // The products whose ledger level moved; empty when nothing was done.
  StockLedger::ChangedIds changed;
  // Ends once the mark and the new levels are durable, in one commit.
  Future<void> committed = Future<void>::done();
};

// Takes a stored bill off stock once, as the post-payment stock stage and
// the till's wake handler do: nothing when the bill is gone or already
// applied; otherwise the ledger moves and the bill is marked at once, and
// the mark is stored with the moved levels, so after a kill the bill is
// either applied with its levels kept or neither.
SaleTakenOffStock takeSaleOffStock(MemorySaleQueue& queue, StockLedger& ledger, StockLevelStore& levels,
                                   const Sale& sale);
// As above for a bill found still owing its stock (the till's wake), with
// the catalogue's stock following the moved ledger levels at once. The
// catalogue revision is the caller's to move, once for all bills.
SaleTakenOffStock takeSaleOffCatalogStock(MemorySaleQueue& queue, StockLedger& ledger, StockLevelStore& levels,
                                          CatalogIndex& index, const Sale& sale);

// Takes a new bill off stock in the commit that stores it
// (MemorySaleQueue::enqueue with a take): the ledger moves as the bill is
// enqueued, `changed` then holding the products whose level moved, and
// moves back, `changed` emptied, when the bill is not stored so.
MemorySaleQueue::StockTake newSaleStockTake(StockLedger& ledger, StockLevelStore& levels,
                                            std::shared_ptr<StockLedger::ChangedIds> changed);

}  // namespace tamberlo
