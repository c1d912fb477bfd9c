/*
 * Each product found is replaced by a copy with the ledger's stock; the revision rises even when
 * no id was found.
 */
#include "services/catalog/catalog_stock_patch.hpp"

namespace tamberlo {

void patchCatalogStock(CatalogProviders& catalog, const StockLedger& ledger, const std::set<std::string>& productIds) {
  CatalogIndex& index = catalog.catalogIndexProvider();
  for (const std::string& id : productIds) {
    const Product* product = index.byId(id);
    if (!product) continue;
    index.upsert(product->copyWith({.stock = ledger.of(id)}));
  }
  touchCatalog(catalog);
}

}  // namespace tamberlo
