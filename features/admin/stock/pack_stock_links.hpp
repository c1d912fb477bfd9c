#pragma once

#include <optional>
#include <string>
#include <vector>

#include "domain/models/catalog/product.hpp"
#include "services/stock/pack_stock_service.hpp"

namespace tamberlo {

class CatalogIndex;
class StockLedger;

// The pack-stock list filter, in chip order.
enum class PackFilter { all, crate, pack, box };
inline constexpr PackFilter kPackFilters[] = {PackFilter::all, PackFilter::crate, PackFilter::pack, PackFilter::box};
const char* packFilterLabel(PackFilter filter);

// The links of the catalogue for a filter and a search text, by pack name.
std::vector<PackLinkRow> packLinks(const CatalogIndex& index, const StockLedger& ledger, PackFilter filter,
                                   const std::string& search);

}  // namespace tamberlo
