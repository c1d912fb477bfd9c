#pragma once

#include <functional>
#include <string>

#include "domain/models/catalog/product.hpp"
#include "platform/async/future.hpp"

namespace tamberlo {

class CatalogProviders;
class ShopProductPatchStore;

// Archives one product of the shop (the editor's "ลบสินค้า") and undoes it:
// the device's patch set changes first, and only once it answers does the
// catalogue leave the product out (or take it back), move its revision and
// start the shop's push. A refused write changes nothing in memory.
class ProductArchiveService {
 public:
  // Whether the shop is still the one signed in: a change that answers
  // after the shop changed stays on the device only.
  using OnShop = std::function<bool(const std::string& storeId)>;

  ProductArchiveService(ShopProductPatchStore& patches, CatalogProviders& catalog, OnShop onShop)
      : patches_(patches), catalog_(catalog), onShop_(std::move(onShop)) {}

  // True once the device stored the archive. Never fails.
  Future<bool> archive(std::string storeId, Product product) const;
  // True once the device took the product back. Never fails.
  Future<bool> restore(std::string storeId, Product product) const;

 private:
  ShopProductPatchStore& patches_;
  CatalogProviders& catalog_;
  OnShop onShop_;
};

}  // namespace tamberlo
