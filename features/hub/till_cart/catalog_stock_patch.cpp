/*
 * Writes the ledger's stock into the indexed products one by one; touchCatalog() comes after the
 * loop, so one refresh covers all ids, and it runs even for an empty set.
 */
#include "features/hub/till_cart/catalog_stock_patch.hpp"

#include "features/hub/till_providers.hpp"

namespace tamberlo {

void patchCatalogStock(TillProviders& hub, const std::set<std::string>& productIds) {
  CatalogIndex& index = hub.catalog.catalogIndexProvider();
  StockLedger& ledger = hub.stockLedgerProvider();
  for (const std::string& id : productIds) {
    const Product* product = index.byId(id);
    if (!product) continue;
    index.upsert(product->copyWith({.stock = ledger.of(id)}));
  }
  touchCatalog(hub.catalog);
}

}  // namespace tamberlo
