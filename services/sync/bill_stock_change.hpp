#pragma once

#include <string>

#include "domain/models/sale/sale.hpp"
#include "platform/async/future.hpp"
#include "services/stock_levels/stock_ledger.hpp"
#include "services/stock_levels/stock_level_store.hpp"
#include "services/sync/sale_queue.hpp"

namespace tamberlo {

// What a void or an edit of a stored bill did.
struct BillStockChange {
  // The bill as the queue holds it afterwards; null when it is absent.
  SaleRow bill;
  // This call made the change; a void that finds the bill voided already
  // (by another path) or gone makes none.
  bool made = false;
  // The bill's stock had been taken off, so the change moved the ledger;
  // `changed` lists the products whose level moved.
  bool stockMoved = false;
  StockLedger::ChangedIds changed;
};

// Voids a stored bill as MemorySaleQueue::voidSale does and, when the bill
// as the queue holds it had its stock taken off, puts its goods back
// (StockLedger::reverseSale). The voided row and the levels it moved are
// stored in one commit, as a sale's stock mark is with its levels: after a
// kill the bill is either voided with its goods back in the stored levels,
// or active with them still off, and its goods go back once. A refused
// commit fails, the bill left active and its stock off.
Future<BillStockChange> voidBillWithStock(MemorySaleQueue& queue, StockLedger& ledger, StockLevelStore& levels,
                                          const std::string& saleId, const std::string& storeId,
                                          const std::string& reason);

// Stores an edited bill as MemorySaleQueue::update does and, when the bill
// as the queue holds it had its stock taken off, moves the levels by the
// difference of its lines (StockLedger::applyLineDelta), the edited row and
// the moved levels in one commit, so after a kill the stored levels match
// the stored lines. A refused commit fails, the bill and its stock as they
// were.
Future<BillStockChange> editBillWithStock(MemorySaleQueue& queue, StockLedger& ledger, StockLevelStore& levels,
                                          const Sale& edited);

}  // namespace tamberlo
