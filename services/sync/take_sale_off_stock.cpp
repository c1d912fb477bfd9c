#include "services/sync/take_sale_off_stock.hpp"

namespace tamberlo {

SaleTakenOffStock takeSaleOffStock(MemorySaleQueue& queue, StockLedger& ledger, StockLevelStore& levels,
                                   const Sale& sale) {
  const SaleRow current = queue.get(sale.id, sale.storeId);
  if (!current || current->stockApplied) return {};
  SaleTakenOffStock taken{.changed = ledger.applySale(sale)};
  taken.committed = queue.markStockApplied(sale.id, sale.storeId, levels.rowsFor(sale.storeId, taken.changed, ledger));
  return taken;
}

}  // namespace tamberlo
