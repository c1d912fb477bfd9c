/*
 * Turns a pack link, unlink or break into a PackStockChange and then carries it out. The three
 * change builders only read the catalogue and the ledger and return the products, levels and
 * notice. One shared path stores the products as patches first and then updates the ledger and the
 * catalogue index for those not refused. A change with nothing to write ends early with its
 * notice, which is how refusals reach the caller.
 */
#include "services/stock/pack_stock_service.hpp"

#include <algorithm>

#include "core/error_text.hpp"
#include "domain/models/common/record_text.hpp"
#include "services/catalog/catalog_providers.hpp"
#include "services/catalog/patches/shop_product_patch_store.hpp"
#include "services/print/slips/slip_formats.hpp"
#include "services/stock_levels/stock_ledger.hpp"

namespace tamberlo {
namespace {

// Writes both sides of the link: the pack gets the piece's id and the quantity, the piece gets the
// pack's id as its break pack. With qty 12 and unit "box", the notice reads 1 box = 12 followed by
// the piece's unit.
PackStockChange packLinkChange(const CatalogIndex& index, const Product& pack, const Product& piece, double qty,
                               const std::string& unit, const DateTime& now) {
  if (pack.id == piece.id) return {.notice = "ห้ามผูกสินค้ากับตัวเอง"};
  // The products as the catalogue holds them now, not as they were picked.
  const Product& packNow = index.byId(pack.id) ? *index.byId(pack.id) : pack;
  const Product& pieceNow = index.byId(piece.id) ? *index.byId(piece.id) : piece;
  const std::string trimmed = trimWhitespace(unit);
  // A blank unit keeps the one the pack already has.
  const std::string packUnit = trimmed.empty() ? packNow.unit : trimmed;
  const Product linked = packNow.copyWith(
      {.unit = packUnit, .packOfId = std::optional<std::string>(piece.id), .packQty = qty, .updatedAt = now});
  const Product backRef = pieceNow.copyWith({.breakPackId = std::optional<std::string>(pack.id), .updatedAt = now});
  return {.written = {linked, backRef}, .notice = "ผูกแล้ว · 1 " + packUnit + " = " + packQty(qty) + " " + piece.unit};
}

PackStockChange packUnlinkChange(const CatalogIndex& index, const Product& pack, const DateTime& now) {
  PackStockChange change;
  const Product* current = index.byId(pack.id);
  const Product& base = current ? *current : pack;
  const std::optional<std::string> formerPiece = base.packOfId;
  change.written.push_back(base.copyWith({.packOfId = std::optional<std::string>(), .packQty = 0.0, .updatedAt = now}));
  if (formerPiece) {
    // The piece's back reference is cleared only if it still names this pack. A piece since linked
    // to another pack keeps that newer link.
    if (const Product* piece = index.byId(*formerPiece); piece && piece->breakPackId == pack.id) {
      change.written.push_back(piece->copyWith({.breakPackId = std::optional<std::string>(), .updatedAt = now}));
    }
  }
  return change;
}

// Example: 5 packs of 12 and 3 loose pieces, breaking 2, gives 24 pieces and the levels 3 and 27.
PackStockChange packBreakChange(const CatalogIndex& index, const StockLedger& ledger, const PackLinkRow& row,
                                double packs, const DateTime& now) {
  // Written as a negation so that NaN is turned away along with zero and negative values.
  if (!(packs > 0)) return {};
  const double packStock = ledger.of(row.pack.id);
  // The tolerance absorbs floating point error: 0.1 + 0.2 packs is slightly above a stock of 0.3
  // and is still accepted.
  if (packs > packStock + 1e-9) return {.notice = "สต็อก" + row.pack.unit + "ไม่พอ (คงเหลือ " + packQty(packStock) + ")"};
  const double pieces = packs * row.pack.packQty;
  PackStockChange change{.stockAdjustment = true};
  change.levels = {{row.pack.id, packStock - packs}, {row.piece.id, ledger.of(row.piece.id) + pieces}};
  // The new level is also copied into the product record, so record and ledger agree. An id the
  // catalogue does not hold gets no record to store, but its level stays in the change.
  for (const auto& [id, level] : change.levels) {
    if (const Product* product = index.byId(id))
      change.written.push_back(product->copyWith({.stock = level, .updatedAt = now}));
  }
  change.notice = "แตก " + packQty(packs) + " " + row.pack.unit + " → ได้ " + packQty(pieces) + " " + row.piece.unit;
  return change;
}

// Only what the device stored is held: a product it refused keeps its old
// record and stock in memory.
void holdPackStockChange(CatalogProviders& catalog, StockLedger& ledger, const PackStockChange& change,
                         const std::vector<std::string>& refused) {
  auto wasRefused = [&refused](const std::string& id) {
    return std::find(refused.begin(), refused.end(), id) != refused.end();
  };
  bool held = false;
  for (const auto& [id, level] : change.levels) {
    if (wasRefused(id)) continue;
    ledger.set(id, level);
    held = true;
  }
  CatalogIndex& index = catalog.catalogIndexProvider();
  for (const Product& product : change.written) {
    if (wasRefused(product.id)) continue;
    index.upsert(product);
    held = true;
  }
  // Called once after all levels and products are in place, and not at all when everything was
  // refused.
  if (held) touchCatalog(catalog);
}

Future<std::string> storePackStockChange(ShopProductPatchStore& patches, CatalogProviders& catalog, StockLedger& ledger,
                                         std::string storeId, PackStockChange change) {
  if (change.written.empty() && change.levels.empty()) co_return change.notice;
  if (storeId.empty()) {
    holdPackStockChange(catalog, ledger, change, {});
    co_return change.notice;
  }
  // Stored as the product editor stores its changes, so a catalogue load
  // keeps them and sales move the piece stock after a restart.
  std::vector<ProductPatchUpsert> writes;
  writes.reserve(change.written.size());
  for (const Product& product : change.written) writes.push_back({product, change.stockAdjustment});
  ProductPatchUpsertResult stored;
  // A thrown error becomes the answered text, and the return comes before anything is held, so
  // memory keeps its old stock.
  std::exception_ptr failure;
  try {
    stored = co_await patches.upsertAll(std::move(storeId), std::move(writes));
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) co_return errorText(failure);
  holdPackStockChange(catalog, ledger, change, stored.refused);
  // Refusal is per product: if one of two is refused, the other is still held, and the device's
  // message replaces the success notice.
  co_return stored.refused.empty() ? change.notice : stored.message;
}

}  // namespace

std::string packQty(double value) { return quantityUpToThreeDecimals(value); }

Future<std::string> PackStockService::link(std::string storeId, Product pack, Product piece, double qty,
                                           std::string unit, DateTime now) const {
  return apply(std::move(storeId), packLinkChange(catalog_.catalogIndexProvider(), pack, piece, qty, unit, now));
}

Future<std::string> PackStockService::unlink(std::string storeId, Product pack, DateTime now) const {
  return apply(std::move(storeId), packUnlinkChange(catalog_.catalogIndexProvider(), pack, now));
}

Future<std::string> PackStockService::breakPacks(std::string storeId, PackLinkRow row, double packs,
                                                 DateTime now) const {
  return apply(std::move(storeId), packBreakChange(catalog_.catalogIndexProvider(), ledger_, row, packs, now));
}

// The returned future works on the referenced catalogue, ledger and patch store, not on this
// service object, so those three must outlive it.
Future<std::string> PackStockService::apply(std::string storeId, PackStockChange change) const {
  return storePackStockChange(patches_, catalog_, ledger_, std::move(storeId), std::move(change));
}

}  // namespace tamberlo
