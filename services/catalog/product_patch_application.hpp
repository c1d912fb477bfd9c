#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "domain/models/catalog/product.hpp"
#include "services/catalog/catalog_index.hpp"
#include "services/catalog/patches/product_patch_set.hpp"
#include "services/stock_levels/stock_level_store.hpp"

namespace tamberlo {

// Turns a patch's product id and category id into the local ones (the
// partner layout); nothing for other shops.
using PatchIdTranslation = std::function<void(std::string& productId, ProductPatch& patch)>;

// One stored patch made ready off the loop: its deletion mark read and the
// product it would add already built.
struct PreparedPatch {
  std::string productId;
  std::optional<bool> deleted;
  ProductPatch patch;
  std::optional<Product> built;  // for a product the index does not hold
  std::string buildFailure;      // the debug line when it could not be built
  // Holds every field of a product, as patches written from one do: laid
  // over any product it gives `built` with the product's own id, shop, and
  // stock and VAT where the patch does not manage them.
  bool complete = false;
  // The level the ledger last stored for the product, where it is newer
  // than the stock this patch sets.
  std::optional<double> storedLevel;
};

// What applying patches changed besides the index.
struct PatchApplication {
  int applied = 0;
  std::vector<std::pair<std::string, double>> stockLevels;  // for the ledger, in order
  std::vector<std::string> debugLines;
};

// Runs on a worker: the set and the levels are read by nothing else meanwhile.
std::vector<PreparedPatch> preparePatches(const ProductPatchSet& set, const std::string& storeId,
                                          const PatchIdTranslation& translate, const StoredStockLevels& levels = {});

// One patch applied to an index, as the catalogue load does for each in
// order. Throws what merging a malformed patch throws.
void applyPreparedPatch(CatalogIndex& index, const PreparedPatch& prepared, PatchApplication& result);

}  // namespace tamberlo
