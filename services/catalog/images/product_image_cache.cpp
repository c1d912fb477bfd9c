/*
 * Stores a shop's barcode photos as one JSON object in durable text and lays new photos over it. A
 * merge loads the whole map, works on a copy and writes the whole map back, but only if an entry
 * was added or replaced. Large inputs are decoded, merged and encoded on a worker, small ones
 * directly, through the same functions. Maps and texts cross between threads by shared pointer,
 * which keeps them alive until the worker is done.
 */
#include "services/catalog/images/product_image_cache.hpp"

#include <nlohmann/json.hpp>

#include "core/error_text.hpp"
#include "core/pref_keys.hpp"
#include "domain/models/common/record_text.hpp"
#include "platform/async/background.hpp"

namespace tamberlo {
namespace {

// Keyed by barcode: an ordered object looks its keys up one by one, far
// too slow for a shop's tens of thousands of barcodes.
using BarcodeJson = nlohmann::json;

// Above this many characters the cache is read and written on a worker.
constexpr size_t kLoopImageCacheChars = 200000;

// A value that is not text is kept as its JSON form: the number 12 gives "12".
std::string cacheValueText(const BarcodeJson& value) {
  return value.is_string() ? value.get<std::string>() : value.dump();
}

// Bytes that are not valid UTF-8 are written as the replacement character; the default handler
// would throw and one bad entry would stop the whole save.
std::string encodeProductImageCache(const ProductImageCacheMap& cache) {
  BarcodeJson object = BarcodeJson::object();
  for (const auto& [barcode, photo] : cache) object[barcode] = photo;
  return object.dump(-1, ' ', false, BarcodeJson::error_handler_t::replace);
}

// Compared with the number of barcode and photo pairs, not of products: one product with three
// barcodes counts three.
constexpr size_t kLoopMergeProducts = 2000;

// The cache with the photos laid over it; none when nothing changed.
std::shared_ptr<const ProductImageCacheMap> mergedImageCache(const ProductImageCacheMap& cache,
                                                             const BarcodePhotos& photos) {
  // A copy, because the loaded map is shared and read-only. With A→x cached, the pairs (A, x) and
  // (B, y) change only B; when a barcode comes twice, the later photo wins.
  auto merged = std::make_shared<ProductImageCacheMap>(cache);
  bool changed = false;
  for (const auto& [barcode, photo] : photos) {
    auto [at, inserted] = merged->try_emplace(barcode, photo);
    if (!inserted) {
      if (at->second == photo) continue;
      at->second = photo;
    }
    changed = true;
  }
  return changed ? merged : nullptr;
}

}  // namespace

ProductImageCacheMap decodeProductImageCache(const std::string& text) {
  ProductImageCacheMap cache;
  // Parsing without exceptions gives a discarded value for malformed text; that is not an object,
  // so it ends as an empty cache like a JSON array would.
  const BarcodeJson object = BarcodeJson::parse(text, nullptr, false);
  if (!object.is_object()) return cache;
  for (const auto& [key, value] : object.items()) {
    std::string barcode = trimWhitespace(key);
    std::string photo = trimWhitespace(cacheValueText(value));
    // Keys that differ only in outer spaces fall together here. The object is walked in key order,
    // so of "1" and "1 " the second one's photo stays.
    if (!barcode.empty() && !photo.empty()) cache[std::move(barcode)] = std::move(photo);
  }
  return cache;
}

std::string ProductImageCache::imageCacheKey(const std::string& storeId) {
  return pref_keys::perShop(pref_keys::kProductImagesPrefix, storeId);
}

Future<std::shared_ptr<const ProductImageCacheMap>> ProductImageCache::loadProductImageCache(std::string storeId) {
  std::shared_ptr<const ProductImageCacheMap> cache;
  try {
    Future<std::shared_ptr<const std::string>> reading = durable_.readLargeDurableText(imageCacheKey(storeId));
    std::shared_ptr<const std::string> text = co_await reading;
    if (text && text->size() > kLoopImageCacheChars) {
      Future<std::shared_ptr<const ProductImageCacheMap>> decoding = runInBackground(
          scheduler_, [text] { return std::make_shared<const ProductImageCacheMap>(decodeProductImageCache(*text)); });
      cache = co_await decoding;
    } else if (text) {
      cache = std::make_shared<const ProductImageCacheMap>(decodeProductImageCache(*text));
    }
  } catch (...) {
    cache = nullptr;
  }
  // A missing text, a failed read and a failed decoding all arrive here as null and become an
  // empty map, so callers may dereference the answer without a test.
  co_return cache ? cache : std::make_shared<const ProductImageCacheMap>();
}

Future<void> ProductImageCache::saveProductImageCache(std::string storeId,
                                                      std::shared_ptr<const ProductImageCacheMap> cache) {
  std::exception_ptr failure;
  try {
    std::shared_ptr<std::string> text;
    // Holds the map by shared pointer, so it outlives the caller's copy while a worker encodes it.
    auto encode = [cache] { return std::make_shared<std::string>(encodeProductImageCache(*cache)); };
    // Judged by entries, since the length of the text is not known before it is encoded.
    if (cache->size() > 1000) {
      // Shared, so the text of megabytes is not copied on its way back.
      Future<std::shared_ptr<std::string>> encoding = runInBackground(scheduler_, encode);
      text = co_await encoding;
    } else {
      text = encode();
    }
    // Moved out of the shared holder, which is not read again.
    Future<void> writing = durable_.writeDurableText(scheduler_, imageCacheKey(storeId), std::move(*text), {});
    co_await writing;
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) logger_.debug("product image cache save failed: " + errorText(failure));
}

void addBarcodePhotos(const Product& product, BarcodePhotos& into) {
  const std::string photo = product.imageUrl ? trimWhitespace(*product.imageUrl) : std::string();
  if (photo.empty()) return;
  // Barcodes "1" and " " give one pair, as a blank one is skipped. Repeats are not removed here;
  // the merge copes with them.
  for (const std::string& code : product.barcodes) {
    std::string barcode = trimWhitespace(code);
    if (!barcode.empty()) into.emplace_back(std::move(barcode), photo);
  }
}

Future<void> ProductImageCache::mergeImageCache(std::string storeId, std::shared_ptr<const BarcodePhotos> products) {
  Future<std::shared_ptr<const ProductImageCacheMap>> loading = loadProductImageCache(storeId);
  std::shared_ptr<const ProductImageCacheMap> loaded = co_await loading;
  std::shared_ptr<const ProductImageCacheMap> merged;
  if (products->size() <= kLoopMergeProducts) {
    merged = mergedImageCache(*loaded, *products);
  } else {
    // A large shop has a barcode a product: merged on a worker.
    Future<std::shared_ptr<const ProductImageCacheMap>> merging =
        runInBackground(scheduler_, [loaded, products] { return mergedImageCache(*loaded, *products); });
    merged = co_await merging;
  }
  // Null means every pair was already in the cache, or there were none, so nothing is written.
  if (!merged) co_return;
  Future<void> saving = saveProductImageCache(storeId, merged);
  co_await saving;
}

}  // namespace tamberlo
