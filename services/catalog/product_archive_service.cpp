/*
 * Both public calls run the same coroutine, which differs by step in the patch write it awaits and
 * in the index change that follows. The shop id, the product and the shop check are moved or
 * copied into the coroutine, so the service itself may go while the write is pending. The patch
 * store and the catalogue are held by reference and must outlive it.
 */
#include "services/catalog/product_archive_service.hpp"

#include "services/catalog/catalog_providers.hpp"
#include "services/catalog/patches/shop_product_patch_store.hpp"

namespace tamberlo {
namespace {

enum class ProductArchiveStep { archive, restore };

// The editor may be gone before the write answers: nothing of it is used.
Future<bool> changeArchived(ShopProductPatchStore& patches, CatalogProviders& catalog,
                            ProductArchiveService::OnShop onShop, ProductArchiveStep step, std::string storeId,
                            Product product) {
  std::exception_ptr failure;
  try {
    if (step == ProductArchiveStep::archive) {
      co_await patches.archive(storeId, product);
    } else {
      co_await patches.restoreArchived(storeId, product);
    }
  } catch (...) {
    // An exception from the write turns into the answer false and does not reach the caller.
    failure = std::current_exception();
  }
  if (failure) co_return false;
  // Still true, because the answer tells of the stored write and not of the catalogue. Without a
  // check set, the shop counts as current.
  if (onShop && !onShop(storeId)) co_return true;
  CatalogIndex& index = catalog.catalogIndexProvider();
  if (step == ProductArchiveStep::archive) {
    index.archive(product.id);
  } else {
    // The archive mark is lifted before the product is put in, the same order applyPreparedPatch
    // keeps.
    index.restore(product.id);
    index.upsert(product);
  }
  touchCatalog(catalog);
  patches.pushToCloud(storeId);
  co_return true;
}

}  // namespace

Future<bool> ProductArchiveService::archive(std::string storeId, Product product) const {
  return changeArchived(patches_, catalog_, onShop_, ProductArchiveStep::archive, std::move(storeId),
                        std::move(product));
}

Future<bool> ProductArchiveService::restore(std::string storeId, Product product) const {
  return changeArchived(patches_, catalog_, onShop_, ProductArchiveStep::restore, std::move(storeId),
                        std::move(product));
}

}  // namespace tamberlo
