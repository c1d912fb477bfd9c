#pragma once

#include <optional>
#include <string>

#include "domain/models/catalog/product.hpp"
#include "platform/async/future.hpp"

namespace tamberlo {

class CatalogProviders;
class ShopProductPatchStore;

// Stores one product's promotion flag and price as the shop's patch, and
// only once the device holds it puts the product into the catalogue and
// moves the catalogue revision. The stock ledger is not touched: the
// product's stock is not what the page changed.
class SkuPromoPriceService {
 public:
  SkuPromoPriceService(ShopProductPatchStore& patches, CatalogProviders& catalog)
      : patches_(patches), catalog_(catalog) {}

  // None when stored; else the Thai reason the device refused it, with the
  // catalogue as it was. Never fails.
  Future<std::optional<std::string>> save(std::string storeId, Product product) const;

 private:
  ShopProductPatchStore& patches_;
  CatalogProviders& catalog_;
};

}  // namespace tamberlo
