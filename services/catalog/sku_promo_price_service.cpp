#include "services/catalog/sku_promo_price_service.hpp"

#include "core/error_text.hpp"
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

}  // namespace

Future<std::optional<std::string>> SkuPromoPriceService::save(std::string storeId, Product product) const {
  return storeSkuPromoPrice(patches_, catalog_, std::move(storeId), std::move(product));
}

}  // namespace tamberlo
