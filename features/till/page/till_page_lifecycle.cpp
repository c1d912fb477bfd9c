/*
 * Runs the till page's work at moments rather than on input: first frame, return to the
 * foreground, wake. Slow work goes to the background scheduler, and such a job first locks a
 * weak_ptr to the shared alive flag, because it can outlive the page, and then checks that the
 * shop it captured is still the page's shop. Waking also goes through the queue's sales whose
 * stock has yet to be applied and takes them off the catalogue stock.
 */
#include "features/till/page/till_page_lifecycle.hpp"

#include <QApplication>

#include "core/till/till_scheduler.hpp"
#include "domain/models/shop/shop_name_rules.hpp"
#include "features/hub/till_cart/till_controller.hpp"
#include "features/till/page/till_page.hpp"
#include "features/till/page/till_search_row.hpp"
#include "features/till/parts/till_notice.hpp"
#include "services/bridge/customer_display_line.hpp"
#include "services/catalog/till_shop_preparation.hpp"
#include "services/sync/sale_queue.hpp"
#include "services/sync/take_sale_off_stock.hpp"
#include "ui/layout/window_metrics_source.hpp"

namespace tamberlo {

// Focus comes back even without a shop; the background job needs one.
void TillPageLifecycle::afterFirstFrame() {
  page_.restoreScannerFocusIfIdle();
  const auto id = page_.storeId();
  if (!id) return;
  std::weak_ptr<bool> alive = state_.alive;
  const std::string shop = *id;
  // The 800 ms delay leaves room for the first frames. The job captures the shop id by value, so a
  // later switch of shop can't redirect it.
  services_.stores.background().scheduleBackground(
      [this, alive, shop]() -> Future<void> {
        if (!alive.lock()) return Future<void>::done();
        return prepareShopBackground(shop);
      },
      std::chrono::milliseconds(800), "till.images_and_alerts");
}

// Dereferences this, so a delayed caller must lock its weak alive pointer first.
bool TillPageLifecycle::stillFor(const std::string& storeId) const {
  return *state_.alive && page_.storeId() == storeId;
}

Future<void> TillPageLifecycle::prepareShopBackground(std::string storeId) {
  std::weak_ptr<bool> alive = state_.alive;
  // The order matters: alive.lock() comes before stillFor, which would otherwise read a destroyed
  // page's state.
  auto wanted = [this, alive, storeId] { return alive.lock() && stillFor(storeId); };
  return prepareTillShop({.shelf = services_.shelf,
                          .logger = services_.logger,
                          .autoSyncImages = services_.centralImages.autoSync,
                          .scanInventoryAlerts = services_.scanInventoryAlerts},
                         storeId, std::move(wanted));
}

// An open services overlay keeps its focus, but the wake work runs either way.
void TillPageLifecycle::onApplicationActive() {
  std::weak_ptr<bool> alive = state_.alive;
  if (!services_.shared.shopServicesOverlayOpenProvider.value()) {
    services_.scheduler.post([this, alive] {
      if (alive.lock()) page_.restoreScannerFocusIfIdle();
    });
  }
  page_.catchAction("wake", [&] { return onTillWake(); });
}

Future<void> TillPageLifecycle::onTillWake() {
  const auto id = page_.storeId();
  if (!*state_.alive) return Future<void>::done();
  MemorySaleQueue& queue = services_.stores.sales;
  // Only ids are kept, because the rows may change before the job runs; it reads each sale again.
  std::vector<std::pair<std::string, std::string>> needing;
  if (id) {
    for (const auto& sale : queue.needingStockApplied()) {
      if (sale && sale->storeId == *id) needing.emplace_back(sale->id, sale->storeId);
    }
  }
  if (!needing.empty()) {
    std::weak_ptr<bool> alive = state_.alive;
    const std::string shop = *id;
    services_.stores.background().scheduleBackground(
        [this, alive, shop, needing]() -> Future<void> {
          bool changed = false;
          for (const auto& [saleId, saleStore] : needing) {
            // Checked for each sale, so a closed page or a changed shop ends the rest of the
            // batch; what was already taken off still refreshes the catalogue if the page stands.
            if (!alive.lock() || page_.storeId() != shop) break;
            MemorySaleQueue& q = services_.stores.sales;
            const SaleRow sale = q.get(saleId, saleStore);
            // Skipping a sale marked since the wake keeps its stock from being taken off twice.
            if (!sale || services_.fence.isKnownFenced(saleStore) || sale->stockApplied) continue;
            const TillPageStores& stores = services_.stores;
            SaleTakenOffStock taken = takeSaleOffCatalogStock(q, stores.ledger(), stores.levels(),
                                                              services_.shared.catalog.catalogIndexProvider(), *sale);
            // A failed commit is logged by the queue, whose next persist stores the mark with its levels.
            taken.committed.onError([](std::exception_ptr) {});
            changed = changed || !taken.changed.empty();
          }
          if (changed && alive.lock()) touchCatalog(services_.shared.catalog);
          return Future<void>::done();
        },
        std::chrono::milliseconds(80), "wake.recover_stock");
  }
  // Called without waiting for the stock job above, and also when no shop is open.
  if (services_.onOnlineOrWake) services_.onOnlineOrWake();
  return Future<void>::done();
}

}  // namespace tamberlo
