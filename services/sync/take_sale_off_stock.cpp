/*
 * Moves the stock ledger for a sale and gives the sale queue the rows of the changed levels, so
 * that bill and levels are stored together. A bill already queued goes through takeSaleOffStock, a
 * new one through the callback of newSaleStockTake, which also carries its own undo.
 */
#include "services/sync/take_sale_off_stock.hpp"

#include "services/catalog/catalog_index.hpp"

namespace tamberlo {

SaleTakenOffStock takeSaleOffStock(MemorySaleQueue& queue, StockLedger& ledger, StockLevelStore& levels,
                                   const Sale& sale) {
  const SaleRow current = queue.get(sale.id, sale.storeId);
  // The queue's copy decides, not the sale passed in, whose stockApplied may be out of date;
  // applying it twice would move the ledger twice.
  if (!current || current->stockApplied) return {};
  SaleTakenOffStock taken{.changed = ledger.applySale(sale)};
  // The levels are read when the mark commits, again on a retry.
  taken.committed = queue.markStockApplied(sale.id, sale.storeId,
                                           [&levels, &ledger, storeId = sale.storeId, changed = taken.changed] {
                                             return levels.rowsFor(storeId, changed, ledger);
                                           });
  return taken;
}

SaleTakenOffStock takeSaleOffCatalogStock(MemorySaleQueue& queue, StockLedger& ledger, StockLevelStore& levels,
                                          CatalogIndex& index, const Sale& sale) {
  SaleTakenOffStock taken = takeSaleOffStock(queue, ledger, levels, sale);
  for (const std::string& productId : taken.changed) {
    if (const Product* product = index.byId(productId))
      index.upsert(product->copyWith({.stock = ledger.of(productId)}));
  }
  return taken;
}

MemorySaleQueue::StockTake newSaleStockTake(StockLedger& ledger, StockLevelStore& levels,
                                            std::shared_ptr<StockLedger::ChangedIds> changed) {
  return [&ledger, &levels, changed](const Sale& sale) -> MemorySaleQueue::StockMoved {
    *changed = ledger.applySale(sale);
    // The undo keeps its own copy of the sale, since it may run after the argument's lifetime.
    return {.texts = levels.rowsFor(sale.storeId, *changed, ledger), .undo = [&ledger, &levels, changed, sale] {
              changed->clear();
              return levels.rowsFor(sale.storeId, ledger.reverseSale(sale), ledger);
            }};
  };
}

}  // namespace tamberlo
