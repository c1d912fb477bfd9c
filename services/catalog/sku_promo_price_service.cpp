/*
 * Puts promotion changes into the catalogue index by two roads. A save waits for the shop's patch
 * store and changes the index only if that succeeded, while the switches set the flag in the index
 * directly. Bulk switching walks the id list by posting itself to the scheduler again, carrying
 * its count along, and calls touchCatalog once at the end.
 */
#include "services/catalog/sku_promo_price_service.hpp"

#include <algorithm>

#include "core/error_text.hpp"
#include "platform/async/scheduler.hpp"
#include "services/catalog/catalog_providers.hpp"
#include "services/catalog/patches/shop_product_patch_store.hpp"

namespace tamberlo {
namespace {

Future<std::optional<std::string>> storeSkuPromoPrice(ShopProductPatchStore& patches, CatalogProviders& catalog,
                                                      std::string storeId, Product product) {
  std::exception_ptr refusal;
  try {
    co_await patches.upsert(std::move(storeId), product);
  } catch (...) {
    refusal = std::current_exception();
  }
  if (refusal) co_return errorText(refusal);
  catalog.catalogIndexProvider().upsert(product);
  touchCatalog(catalog);
  co_return std::nullopt;
}

// False for an unknown product and for one already at the wanted flag, so the bulk count holds
// real changes only.
bool switchProductPromo(CatalogIndex& index, const std::string& productId, bool on) {
  const Product* product = index.byId(productId);
  return product && product->enablePromo != on && index.upsert(product->copyWith({.enablePromo = on}));
}

void switchPromoFrom(CatalogProviders& catalog, Scheduler& scheduler,
                     std::shared_ptr<const std::vector<std::string>> ids, size_t from, bool on, int64_t switched,
                     std::function<void(int64_t switched)> counted, std::function<void()> finished) {
  CatalogIndex& index = catalog.catalogIndexProvider();
  // 1,200 ids go as 0 to 500, 500 to 1,000 and 1,000 to 1,200, the last two as posted turns.
  const size_t to = std::min(ids->size(), from + SkuPromoPriceService::kBulkChunk);
  for (size_t i = from; i < to; ++i) {
    if (switchProductPromo(index, (*ids)[i], on)) ++switched;
  }
  if (to < ids->size()) {
    // The shared pointer keeps the list alive between turns; the catalogue and the scheduler are
    // held by reference and must outlive the run.
    scheduler.post([&catalog, &scheduler, ids, to, on, switched, counted = std::move(counted),
                    finished = std::move(finished)]() mutable {
      switchPromoFrom(catalog, scheduler, ids, to, on, switched, std::move(counted), std::move(finished));
    });
    return;
  }
  if (counted) counted(switched);
  touchCatalog(catalog);
  if (finished) finished();
}

}  // namespace

bool SkuPromoPriceService::switchPromo(const std::string& productId, bool on) const {
  if (!switchProductPromo(catalog_.catalogIndexProvider(), productId, on)) return false;
  touchCatalog(catalog_);
  return true;
}

void SkuPromoPriceService::switchAllPromo(Scheduler& scheduler, std::shared_ptr<const std::vector<std::string>> ids,
                                          bool on, std::function<void(int64_t switched)> switched,
                                          std::function<void()> finished) const {
  // The first chunk runs inside this call, so with 500 ids or fewer both callbacks fire before it
  // returns.
  switchPromoFrom(catalog_, scheduler, std::move(ids), 0, on, 0, std::move(switched), std::move(finished));
}

Future<std::optional<std::string>> SkuPromoPriceService::save(std::string storeId, Product product) const {
  return storeSkuPromoPrice(patches_, catalog_, std::move(storeId), std::move(product));
}

}  // namespace tamberlo
