#pragma once

#include <optional>
#include <string>
#include <vector>

#include "domain/models/catalog/product.hpp"
#include "platform/time/date_time.hpp"

namespace tamberlo {

class CatalogIndex;
class StockLedger;

// The pack-stock list filter, in chip order.
enum class PackFilter { all, crate, pack, box };
inline constexpr PackFilter kPackFilters[] = {PackFilter::all, PackFilter::crate, PackFilter::pack, PackFilter::box};
const char* packFilterLabel(PackFilter filter);

// A listed link: both products with their ledger stock in `stock`.
struct PackLinkRow {
  Product pack;
  Product piece;
};

// "#,##0.###" with en_US symbols.
std::string packQty(double value);

// The links of the catalogue for a filter and a search text, by pack name.
std::vector<PackLinkRow> packLinks(const CatalogIndex& index, const StockLedger& ledger, PackFilter filter,
                                   const std::string& search);

// The products a change wrote into the index, to be stored as patches; a
// break's products carry a stock adjustment.
struct PackStockChange {
  std::vector<Product> written;
  bool stockAdjustment = false;
  std::string notice;  // empty: none
};

// Links `pack` to `piece`; refused (nothing written) for one product on both sides.
PackStockChange linkPack(CatalogIndex& index, const Product& pack, const Product& piece, double qty,
                         const std::string& unit, const DateTime& now);
PackStockChange unlinkPack(CatalogIndex& index, const Product& pack, const DateTime& now);
// Breaks `packs` of the row's pack product into pieces; refused when the pack
// stock is short. Nothing happens for `packs` not above 0.
PackStockChange breakPacks(CatalogIndex& index, StockLedger& ledger, const PackLinkRow& row, double packs,
                           const DateTime& now);

}  // namespace tamberlo
