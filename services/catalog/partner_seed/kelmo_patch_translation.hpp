#pragma once

#include <memory>

#include "services/catalog/kelmo_layout_aliases.hpp"
#include "services/catalog/product_patch_application.hpp"

namespace tamberlo {

// A patch's product id, and a text categoryId in it, as the partner-shop
// layout names them here; none when the layout maps nothing. The aliases
// are shared whole, so the translation may run on a worker.
inline PatchIdTranslation kelmoPatchTranslation(std::shared_ptr<const KelmoLayoutAliases> aliases) {
  if (!aliases || aliases->empty()) return {};
  return [aliases](std::string& productId, ProductPatch& patch) {
    productId = aliases->productId(productId);
    if (auto category = patch.find("categoryId"); category != patch.end() && category->is_string()) {
      *category = aliases->categoryId(category->get<std::string>());
    }
  };
}

}  // namespace tamberlo
