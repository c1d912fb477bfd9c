#pragma once

#include <set>
#include <string>

#include "services/catalog/catalog_providers.hpp"
#include "services/stock_levels/stock_ledger.hpp"

namespace tamberlo {

// Brings the catalogue's stock figures in line with the stock ledger for
// the given products (those the index holds) and raises the catalogue
// revision once, so screens showing stock refresh.
void patchCatalogStock(CatalogProviders& catalog, const StockLedger& ledger, const std::set<std::string>& productIds);

}  // namespace tamberlo
