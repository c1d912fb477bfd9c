/*
 * Keeps a list of central products with an index whose keys are views into the rows' own ids. A
 * put with a known id rewrites the row where it stands, and a new id is appended and indexed, so a
 * row's position does not change.
 */
#include "services/catalog/central/central_rows.hpp"

#include "domain/models/common/record_text.hpp"

namespace tamberlo {

bool centralHasImage(const std::optional<std::string>& imageUrl) { return imageUrl && !isBlank(*imageUrl); }

void CentralRows::put(CentralProduct product) {
  if (auto found = byId.find(product.id); found != byId.end()) {
    CentralProduct& stored = products[found->second];
    // The old photo leaves the count before the new one enters it, so `images` stays equal to the
    // number of rows with a photo.
    images -= centralHasImage(stored.imageUrl) ? 1 : 0;
    images += centralHasImage(product.imageUrl) ? 1 : 0;
    // The key views the stored id, which stays equal.
    stored.name = std::move(product.name);
    stored.category = std::move(product.category);
    stored.unit = std::move(product.unit);
    stored.barcode = std::move(product.barcode);
    stored.imageUrl = std::move(product.imageUrl);
    stored.updatedAt = product.updatedAt;
    return;
  }
  if (products.size() == products.capacity()) {
    // Growing would move short ids that the keys look into: index anew.
    products.reserve(products.capacity() * 2 + 16);
    byId.clear();
    for (uint32_t i = 0; i < products.size(); ++i) byId.emplace(products[i].id, i);
  }
  images += centralHasImage(product.imageUrl) ? 1 : 0;
  products.push_back(std::move(product));
  byId.emplace(products.back().id, uint32_t(products.size() - 1));
}

// The pointer looks into the list and holds until a put makes the list grow.
const CentralProduct* CentralRows::find(std::string_view id) const {
  auto found = byId.find(id);
  return found == byId.end() ? nullptr : &products[found->second];
}

}  // namespace tamberlo
