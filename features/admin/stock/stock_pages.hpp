#pragma once

#include <functional>
#include <string>

#include "features/admin/parts/back_office_page_sources.hpp"
#include "services/stock/pack_stock_service.hpp"
#include "services/stock/stock_count_service.hpp"
#include "services/stock/stock_withdraw_service.hpp"
#include "services/stock_levels/stock_ledger.hpp"
#include "services/stores/stock_withdraw_store.hpp"
#include "services/sync/sale_queue.hpp"

namespace tamberlo {

// What the stock pages reach beyond the back office's common sources.
struct StockPageSources {
  // The run's stores, each asked when a page opens.
  std::function<StockLedger&()> ledger;
  std::function<StockWithdrawStore&()> withdraws;
  std::function<MemorySaleQueue&()> sales;
  // The stock services, made when a page opens.
  std::function<StockCountService()> counts;
  std::function<StockWithdrawService()> withdrawal;
  std::function<PackStockService()> packs;
  // The product editor over a product of the signed-in shop.
  std::function<Future<void>(QWidget* context, const std::string& productId)> openProduct;
};

// Registers the stock count, withdrawal, expiry, pack stock and sunk cost pages.
void registerStockPages(WorkspacePageRegistry& pages, const BackOfficePageSources& base, StockPageSources stock);

}  // namespace tamberlo
