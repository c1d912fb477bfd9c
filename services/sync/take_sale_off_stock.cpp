#include "services/sync/take_sale_off_stock.hpp"

namespace tamberlo {

SaleTakenOffStock takeSaleOffStock(MemorySaleQueue& queue, StockLedger& ledger, StockLevelStore& levels,
                                   const Sale& sale) {
  const SaleRow current = queue.get(sale.id, sale.storeId);
  if (!current || current->stockApplied) return {};
  SaleTakenOffStock taken{.changed = ledger.applySale(sale)};
  // The levels are read when the mark commits, again on a retry.
  taken.committed = queue.markStockApplied(sale.id, sale.storeId,
                                           [&levels, &ledger, storeId = sale.storeId, changed = taken.changed] {
                                             return levels.rowsFor(storeId, changed, ledger);
                                           });
  return taken;
}

}  // namespace tamberlo
