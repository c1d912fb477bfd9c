/*
 * Derives the pack list from the catalogue: a product counts as a pack when it names another
 * product as its piece and holds a positive quantity of it. Each pack is joined to its piece,
 * narrowed by unit word and search text, and returned with ledger stock in place of the
 * catalogue's figure.
 */
#include "features/admin/stock/pack_stock_links.hpp"

#include <algorithm>

#include "domain/models/common/record_text.hpp"
#include "services/catalog/catalog_index.hpp"
#include "services/stock_levels/stock_ledger.hpp"

namespace tamberlo {
namespace {

const char* packFilterWord(PackFilter filter) {
  switch (filter) {
    case PackFilter::all:
      return nullptr;
    case PackFilter::crate:
      return "ลัง";
    case PackFilter::pack:
      return "แพ็ค";
    case PackFilter::box:
      return "กล่อง";
  }
  return nullptr;
}

std::string joinedBarcodes(const Product& product) {
  std::string joined;
  for (const std::string& code : product.barcodes) joined += (joined.empty() ? "" : " ") + code;
  return joined;
}

}  // namespace

const char* packFilterLabel(PackFilter filter) {
  const char* word = packFilterWord(filter);
  return word ? word : "ทั้งหมด";
}

std::vector<PackLinkRow> packLinks(const CatalogIndex& index, const StockLedger& ledger, PackFilter filter,
                                   const std::string& search) {
  const std::string query = asciiLowerCase(trimWhitespace(search));
  const char* word = packFilterWord(filter);
  std::vector<PackLinkRow> rows;
  for (const Product& pack : index.products()) {
    // Written as a negated comparison so that a NaN quantity is refused along with zero and
    // negative ones.
    if (!pack.packOfId || pack.packOfId->empty() || !(pack.packQty > 0)) continue;
    if (word && pack.unit.find(word) == std::string::npos) continue;
    const Product* piece = index.byId(*pack.packOfId);
    // A link whose piece is no longer in the index is left out, since a row needs both products.
    if (piece == nullptr) continue;
    if (!query.empty()) {
      const std::string haystack =
          asciiLowerCase(pack.name + " " + piece->name + " " + joinedBarcodes(pack) + " " + joinedBarcodes(*piece));
      if (haystack.find(query) == std::string::npos) continue;
    }
    rows.push_back({pack.copyWith({.stock = ledger.of(pack.id)}), piece->copyWith({.stock = ledger.of(piece->id)})});
  }
  // Names compare by bytes, and packs of equal name keep their catalogue order.
  std::stable_sort(rows.begin(), rows.end(),
                   [](const PackLinkRow& a, const PackLinkRow& b) { return a.pack.name < b.pack.name; });
  return rows;
}

}  // namespace tamberlo
