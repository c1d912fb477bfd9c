#include "features/admin/stock/pack_stock_links.hpp"

#include <algorithm>

#include "domain/models/common/record_text.hpp"
#include "services/catalog/catalog_index.hpp"
#include "services/print/slips/slip_formats.hpp"
#include "services/stock/stock_ledger.hpp"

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

std::string packQty(double value) { return quantityUpToThreeDecimals(value); }

std::vector<PackLinkRow> packLinks(const CatalogIndex& index, const StockLedger& ledger, PackFilter filter,
                                   const std::string& search) {
  const std::string query = asciiLowerCase(trimWhitespace(search));
  const char* word = packFilterWord(filter);
  std::vector<PackLinkRow> rows;
  for (const Product& pack : index.products()) {
    if (!pack.packOfId || pack.packOfId->empty() || !(pack.packQty > 0)) continue;
    if (word && pack.unit.find(word) == std::string::npos) continue;
    const Product* piece = index.byId(*pack.packOfId);
    if (piece == nullptr) continue;
    if (!query.empty()) {
      const std::string haystack =
          asciiLowerCase(pack.name + " " + piece->name + " " + joinedBarcodes(pack) + " " + joinedBarcodes(*piece));
      if (haystack.find(query) == std::string::npos) continue;
    }
    rows.push_back({pack.copyWith({.stock = ledger.of(pack.id)}), piece->copyWith({.stock = ledger.of(piece->id)})});
  }
  std::stable_sort(rows.begin(), rows.end(),
                   [](const PackLinkRow& a, const PackLinkRow& b) { return a.pack.name < b.pack.name; });
  return rows;
}

PackStockChange linkPack(CatalogIndex& index, const Product& pack, const Product& piece, double qty,
                         const std::string& unit, const DateTime& now) {
  if (pack.id == piece.id) return {.notice = "ห้ามผูกสินค้ากับตัวเอง"};
  // The products as the catalogue holds them now, not as they were picked.
  const Product& packNow = index.byId(pack.id) ? *index.byId(pack.id) : pack;
  const Product& pieceNow = index.byId(piece.id) ? *index.byId(piece.id) : piece;
  const std::string trimmed = trimWhitespace(unit);
  const std::string packUnit = trimmed.empty() ? packNow.unit : trimmed;
  const Product linked = packNow.copyWith(
      {.unit = packUnit, .packOfId = std::optional<std::string>(piece.id), .packQty = qty, .updatedAt = now});
  const Product backRef = pieceNow.copyWith({.breakPackId = std::optional<std::string>(pack.id), .updatedAt = now});
  index.upsert(linked);
  index.upsert(backRef);
  return {.written = {linked, backRef}, .notice = "ผูกแล้ว · 1 " + packUnit + " = " + packQty(qty) + " " + piece.unit};
}

PackStockChange unlinkPack(CatalogIndex& index, const Product& pack, const DateTime& now) {
  PackStockChange change;
  const Product* current = index.byId(pack.id);
  const Product& base = current ? *current : pack;
  const std::optional<std::string> formerPiece = base.packOfId;
  const Product unlinked = base.copyWith({.packOfId = std::optional<std::string>(), .packQty = 0.0, .updatedAt = now});
  index.upsert(unlinked);
  change.written.push_back(unlinked);
  if (formerPiece) {
    if (const Product* piece = index.byId(*formerPiece); piece && piece->breakPackId == pack.id) {
      const Product cleared = piece->copyWith({.breakPackId = std::optional<std::string>(), .updatedAt = now});
      index.upsert(cleared);
      change.written.push_back(cleared);
    }
  }
  return change;
}

PackStockChange breakPacks(CatalogIndex& index, StockLedger& ledger, const PackLinkRow& row, double packs,
                           const DateTime& now) {
  if (!(packs > 0)) return {};
  const double packStock = ledger.of(row.pack.id);
  if (packs > packStock + 1e-9) return {.notice = "สต็อก" + row.pack.unit + "ไม่พอ (คงเหลือ " + packQty(packStock) + ")"};
  const double pieces = packs * row.pack.packQty;
  ledger.set(row.pack.id, packStock - packs);
  ledger.set(row.piece.id, ledger.of(row.piece.id) + pieces);
  PackStockChange change{.stockAdjustment = true};
  for (const std::string& id : {row.pack.id, row.piece.id}) {
    if (const Product* product = index.byId(id)) {
      const Product stocked = product->copyWith({.stock = ledger.of(id), .updatedAt = now});
      index.upsert(stocked);
      change.written.push_back(stocked);
    }
  }
  change.notice = "แตก " + packQty(packs) + " " + row.pack.unit + " → ได้ " + packQty(pieces) + " " + row.piece.unit;
  return change;
}

}  // namespace tamberlo
