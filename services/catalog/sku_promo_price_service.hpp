#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "domain/models/catalog/product.hpp"
#include "platform/async/future.hpp"

namespace tamberlo {

class CatalogProviders;
class Scheduler;
class ShopProductPatchStore;

// Stores one product's promotion flag and price as the shop's patch, and
// only once the device holds it puts the product into the catalogue and
// moves the catalogue revision. The stock ledger is not touched: the
// product's stock is not what the page changed.
class SkuPromoPriceService {
 public:
  // Products a bulk switch changes per turn of the loop.
  static constexpr size_t kBulkChunk = 500;

  SkuPromoPriceService(ShopProductPatchStore& patches, CatalogProviders& catalog)
      : patches_(patches), catalog_(catalog) {}

  // None when stored; else the Thai reason the device refused it, with the
  // catalogue as it was. Never fails.
  Future<std::optional<std::string>> save(std::string storeId, Product product) const;

  // The list's promotion switch changes the catalogue only, no patch. True
  // when the catalogue holds the product and took the change; only then
  // does the revision move.
  bool switchPromo(const std::string& productId, bool on) const;
  // The switch for many products, a chunk per turn, so the loop stays free;
  // it goes on to its end whoever asked. `switched` hears how many changed
  // just before the revision moves once, `finished` right after.
  void switchAllPromo(Scheduler& scheduler, std::shared_ptr<const std::vector<std::string>> ids, bool on,
                      std::function<void(int64_t switched)> switched, std::function<void()> finished) const;

 private:
  ShopProductPatchStore& patches_;
  CatalogProviders& catalog_;
};

}  // namespace tamberlo
