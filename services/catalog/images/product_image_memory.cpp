/*
 * Holds photos in one insertion-ordered map keyed by shop and id; `remember` and `rememberAs` both
 * store through `put`, which makes the entry the newest and trims the map from its oldest end.
 */
#include "services/catalog/images/product_image_memory.hpp"

#include "core/shell_errors.hpp"

namespace tamberlo {

std::string ProductImageMemory::keyOf(std::string_view storeId, std::string_view id) {
  return std::string(storeId) + "/" + std::string(id);
}

std::optional<CloudProductImage> ProductImageMemory::find(std::string_view storeId, std::string_view id) const {
  const CloudProductImage* found = entries_.find(keyOf(storeId, id));
  return found ? std::optional<CloudProductImage>(*found) : std::nullopt;
}

CloudProductImage ProductImageMemory::remember(std::string_view storeId, const CloudProductImage& image) {
  if (fence_.isKnownFenced(storeId)) throw StateError("store_deleted");
  put(keyOf(storeId, image.imageCloudId()), image);
  return image;
}

void ProductImageMemory::rememberAs(std::string_view storeId, std::string_view id, const CloudProductImage& image) {
  put(keyOf(storeId, id), image);
}

void ProductImageMemory::put(std::string key, const CloudProductImage& image) {
  // Erased first so that a photo stored again counts as newest; `find` leaves the order alone, so
  // reading a photo does not delay its removal.
  entries_.erase(key);
  entries_.assign(key, image);
  while (entries_.size() > kCapacity) entries_.erase(entries_.begin()->first);
}

}  // namespace tamberlo
