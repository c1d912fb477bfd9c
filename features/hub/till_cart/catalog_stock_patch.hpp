#pragma once

#include <set>
#include <string>

namespace tamberlo {

class TillProviders;

// Brings the catalogue's stock figures in line with the stock ledger for
// the given products (those the index holds) and raises the catalogue
// revision once, so screens showing stock refresh.
void patchCatalogStock(TillProviders& hub, const std::set<std::string>& productIds);

}  // namespace tamberlo
