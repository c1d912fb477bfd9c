/*
 * Applies stored product patches to a catalogue index in two stages. The first works without the
 * index: it translates ids, reads the deletion mark, builds the product and looks for a newer
 * stock level. The second takes one prepared entry at a time and archives, merges or adds,
 * gathering counts, stock levels and debug lines in a shared result. Entries keep the order of the
 * patch set through both stages.
 */
#include "services/catalog/product_patch_application.hpp"

#include "services/catalog/patches/shop_product_patch_store.hpp"
#include "services/stock_levels/stock_write_order.hpp"

namespace tamberlo {

namespace {

// The keys are those a default product writes, collected once. A key holding null counts as
// present, so mergedComplete tests for null itself.
bool holdsEveryProductField(const ProductPatch& patch) {
  static const ProductPatch fields = Product().toJson();
  for (const auto& [key, unused] : fields.items()) {
    if (!patch.contains(key)) return false;
  }
  return true;
}

// A missing key, null, or a value of another type such as 1 or "true" reads as false.
bool isTrue(const ProductPatch& patch, const char* key) {
  auto found = patch.find(key);
  return found != patch.end() && *found == true;
}

// What merge() gives for a complete patch, without its JSON round trip.
Product mergedComplete(const Product& product, const PreparedPatch& prepared) {
  // Call only for a complete entry: built is then set, and the lookups below rely on their keys
  // being in the patch.
  Product merged = *prepared.built;
  merged.id = product.id;
  merged.storeId = product.storeId;
  const auto stock = prepared.patch.find("stock");
  // With 5 in the product and 8 in the patch, a managed stock gives 8 and an unmanaged or null one
  // keeps 5.
  if (!isTrue(prepared.patch, "stockManaged") || stock->is_null()) merged.stock = product.stock;
  const bool vat = isTrue(prepared.patch, "vatConfigured");
  if (!vat || prepared.patch["hasVat"].is_null()) merged.hasVat = product.hasVat;
  if (!vat || prepared.patch["vatExempt"].is_null()) merged.vatExempt = product.vatExempt;
  return merged;
}

// A patch sets the stock of a product it builds, and of one it merges into
// only when the stock is shared; the stored level wins when it was written
// after the patch (see storedLevelStands).
std::optional<double> newerStoredLevel(const PreparedPatch& entry, const StoredStockLevels& levels) {
  if (levels.empty() || entry.deleted == true) return std::nullopt;
  const auto stored = levels.find(entry.productId);
  if (stored == levels.end()) return std::nullopt;
  const auto updatedAt = entry.patch.find("updatedAt");
  const auto stock = entry.patch.find("stock");
  // A stamp or stock of the wrong type is passed on as absent instead of throwing.
  const std::optional<std::string> stamp = updatedAt != entry.patch.end() && updatedAt->is_string()
                                               ? std::optional(updatedAt->get<std::string>())
                                               : std::nullopt;
  const std::optional<double> patchStock =
      stock != entry.patch.end() && stock->is_number() ? std::optional(stock->get<double>()) : std::nullopt;
  if (!storedLevelStands(stored->second, stamp, patchStock)) return std::nullopt;
  return stored->second.level;
}

}  // namespace

std::vector<PreparedPatch> preparePatches(const ProductPatchSet& set, const std::string& storeId,
                                          const PatchIdTranslation& translate, const StoredStockLevels& levels) {
  std::vector<PreparedPatch> prepared;
  prepared.reserve(set.size());
  for (const auto& [id, patch] : set) {
    PreparedPatch entry{id, std::nullopt, patch, std::nullopt, {}};
    // Comes before the id is used, so the level lookup below goes by the translated id. It changes
    // the entry's copies, not the set.
    if (translate) translate(entry.productId, entry.patch);
    auto deleted = entry.patch.find("deleted");
    if (deleted != entry.patch.end() && deleted->is_boolean()) entry.deleted = deleted->get<bool>();
    if (entry.deleted != true) {
      // The shop id goes into a copy for building only; the patch kept for merging, and tested for
      // completeness, stays without it.
      ProductPatch own = entry.patch;
      own["storeId"] = storeId;
      entry.built = ShopProductPatchStore::productFromPatch(own, &entry.buildFailure);
      entry.complete = entry.built && holdsEveryProductField(entry.patch);
      entry.storedLevel = newerStoredLevel(entry, levels);
      if (entry.built && entry.storedLevel) entry.built->stock = *entry.storedLevel;
    }
    prepared.push_back(std::move(entry));
  }
  return prepared;
}

void applyPreparedPatch(CatalogIndex& index, const PreparedPatch& prepared, PatchApplication& result) {
  const std::string& id = prepared.productId;
  // Counted as applied whether or not the index holds the product.
  if (prepared.deleted == true) {
    index.archive(id);
    ++result.applied;
    return;
  }
  // An absent mark equals neither true nor false, so such a patch leaves the archive state alone.
  if (prepared.deleted == false) index.restore(id);
  if (const Product* existing = index.byId(id)) {
    Product merged = prepared.complete ? mergedComplete(*existing, prepared)
                                       : ShopProductPatchStore::merge(*existing, prepared.patch);
    const bool managed = isTrue(prepared.patch, "stockManaged");
    // Set after the merge, which may have taken the patch's older stock: with 8 in the patch and a
    // newer stored 6, the product and the reported level are both 6.
    if (managed && prepared.storedLevel) merged.stock = *prepared.storedLevel;
    if (!index.upsert(merged)) return;
    if (managed) result.stockLevels.emplace_back(id, merged.stock);
    ++result.applied;
    return;
  }
  // Reported only here, since merging into a held product does not need the built one.
  if (!prepared.buildFailure.empty()) result.debugLines.push_back(prepared.buildFailure);
  if (!prepared.built || !index.upsert(*prepared.built)) return;
  // An added product reports its stock even when the patch does not manage it, unlike a merged
  // one.
  result.stockLevels.emplace_back(prepared.built->id, prepared.built->stock);
  ++result.applied;
}

}  // namespace tamberlo
