#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/storage/durable_text_store.hpp"
#include "domain/models/catalog/product.hpp"
#include "platform/async/future.hpp"
#include "platform/async/scheduler.hpp"
#include "platform/log/logger.hpp"

namespace tamberlo {

// Barcode (as the product holds it, trimmed) → photo address or data URL.
using ProductImageCacheMap = std::map<std::string, std::string, std::less<>>;
// (barcode, photo) of products, to lay over the cache.
using BarcodePhotos = std::vector<std::pair<std::string, std::string>>;
// Every trimmed barcode of a product with a photo, with that photo trimmed.
void addBarcodePhotos(const Product& product, BarcodePhotos& into);

// The photos found once for a shop's barcodes, kept on the device so that
// they are laid on the catalogue again at every start. Never fails a caller:
// bad stored data reads as an empty cache, a failed save is only logged.
class ProductImageCache {
 public:
  ProductImageCache(DurableTextStore& durable, Scheduler& scheduler, Logger& logger)
      : durable_(durable), scheduler_(scheduler), logger_(logger) {}

  static std::string imageCacheKey(const std::string& storeId);

  Future<std::shared_ptr<const ProductImageCacheMap>> loadProductImageCache(std::string storeId);
  Future<void> saveProductImageCache(std::string storeId, std::shared_ptr<const ProductImageCacheMap> cache);
  // Sets each barcode to its photo; saves only when something changed.
  Future<void> mergeImageCache(std::string storeId, std::shared_ptr<const BarcodePhotos> photos);

 private:
  DurableTextStore& durable_;
  Scheduler& scheduler_;
  Logger& logger_;
};

// The decoded cache: entries with an empty key or photo left out.
ProductImageCacheMap decodeProductImageCache(const std::string& text);

}  // namespace tamberlo
