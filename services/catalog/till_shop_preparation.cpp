/*
 * Runs a till's start-up syncs in stages, asking wanted again before each stage, since the answer
 * may change during a wait.
 */
#include "services/catalog/till_shop_preparation.hpp"

#include "core/demo_shop.hpp"
#include "core/error_text.hpp"

namespace tamberlo {

Future<void> prepareTillShop(TillShopPreparation parts, std::string storeId, std::function<bool()> wanted) {
  if (DemoShop::isDemo(storeId) || !wanted()) co_return;
  {
    Future<void> categories = parts.shelf.syncCategoryOrder(storeId, wanted);
    Future<void> shelves = parts.shelf.syncShelfOrder(storeId, wanted);
    std::exception_ptr failure;
    try {
      co_await categories;
    } catch (...) {
      failure = std::current_exception();
    }
    // Awaited even when the categories failed, so both syncs are over before the pictures start;
    // only the first failure is logged.
    try {
      co_await shelves;
    } catch (...) {
      if (!failure) failure = std::current_exception();
    }
    if (failure) parts.logger.debug("till owner layout sync: " + errorText(failure));
  }
  if (!wanted()) co_return;
  if (parts.autoSyncImages) {
    std::exception_ptr failure;
    try {
      Future<AutoImageSyncResult> images = parts.autoSyncImages(wanted, std::chrono::milliseconds(0), false);
      co_await images;
    } catch (...) {
      failure = std::current_exception();
    }
    if (failure) parts.logger.debug("till image sync: " + errorText(failure));
  }
  if (!wanted()) co_return;
  if (parts.scanInventoryAlerts) {
    Future<void> alerts = parts.scanInventoryAlerts(storeId);
    // No catch here, unlike the stages above, so a failed scan reaches whoever awaits this call.
    co_await alerts;
  }
}

}  // namespace tamberlo
