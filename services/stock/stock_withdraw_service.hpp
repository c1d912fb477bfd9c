#pragma once

#include <string>

#include "domain/models/catalog/stock_withdraw.hpp"
#include "platform/async/future.hpp"
#include "platform/time/date_time.hpp"
#include "services/stores/stock_withdraw_store.hpp"

namespace tamberlo {

class CatalogProviders;
class InventoryAlerts;
class ShopNotificationLog;
class StockLedger;
class StockLevelStore;

// The first `shown` product names, "a, b", and " +N" for the rest.
std::string stockWithdrawNames(const StockWithdraw& withdraw, size_t shown);
// reason · three names (+N) · note.
std::string stockWithdrawNotificationBody(const StockWithdraw& withdraw);

// Takes stock out for the shop's own use: the withdrawal and the levels it
// leaves are stored in one commit (the ledger moving as it is queued), and
// only then does the catalogue show them and the notification and the
// low-stock check follow.
class StockWithdrawService {
 public:
  struct Parts {
    CatalogProviders& catalog;
    StockLedger& ledger;
    StockLevelStore& levels;
    StockWithdrawStore& withdraws;
    ShopNotificationLog& notifications;
    InventoryAlerts& alerts;
  };

  explicit StockWithdrawService(Parts parts) : parts_(parts) {}

  // The stored withdrawal, answered once its levels are stored with it.
  // Fails as the device's write failed, with the ledger, the catalogue and
  // the list as they were.
  Future<StockWithdraw> withdraw(NewStockWithdraw withdraw, DateTime now) const;

 private:
  Parts parts_;
};

}  // namespace tamberlo
