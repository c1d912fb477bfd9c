#pragma once

#include "domain/models/sale/after_sales_ticket.hpp"
#include "services/stores/list_store.hpp"

namespace tamberlo {

// After-sales cases; they reach the device only through pulls.
class AfterSalesStore : public ListStore<AfterSalesTicket> {
 public:
  AfterSalesStore(Preferences& preferences, AccountDeletionLocalFence& fence, ShopCloudSync& sync, const Clock& clock,
                  Logger& logger);

  Future<ShopCloudSyncResult> pullFromCloud(std::string storeId) { return pullShop(storeId); }
};

}  // namespace tamberlo
