#pragma once

#include <functional>
#include <string>

#include "features/admin/parts/back_office_page_sources.hpp"
#include "services/catalog/patches/shop_product_patch_store.hpp"
#include "services/notifications/shop_notification_log.hpp"
#include "services/stock/inventory_alerts.hpp"
#include "services/stock/shop_stock_count_draft_store.hpp"
#include "services/stock/stock_ledger.hpp"
#include "services/stock/stock_level_store.hpp"
#include "services/stores/stock_withdraw_store.hpp"
#include "services/sync/sale_queue.hpp"

namespace tamberlo {

// What the stock pages reach beyond the back office's common sources.
struct StockPageSources {
  ShopProductPatchStore& patches;
  InventoryAlerts& alerts;
  // The run's stores, each asked when a page opens.
  std::function<StockLedger&()> ledger;
  std::function<StockLevelStore&()> levels;
  std::function<StockWithdrawStore&()> withdraws;
  std::function<ShopNotificationLog&()> notifications;
  std::function<MemorySaleQueue&()> sales;
  // The stock count's drafts, made at the first count page.
  std::function<ShopStockCountDraftStore&()> drafts;
  // The product editor over a product of the signed-in shop.
  std::function<Future<void>(QWidget* context, const std::string& productId)> openProduct;
};

// Registers the stock count, withdrawal, expiry, pack stock and sunk cost pages.
void registerStockPages(WorkspacePageRegistry& pages, const BackOfficePageSources& base, StockPageSources stock);

}  // namespace tamberlo
