#pragma once

#include "domain/models/catalog/stock_withdraw.hpp"
#include "services/stores/list_store.hpp"

namespace tamberlo {

struct NewStockWithdraw {
  std::string storeId;
  std::vector<StockWithdrawLine> lines;
  StockWithdrawReason reason = StockWithdrawReason::storeUse;
  std::string note;
  std::string actor;
};

// Stock taken out for use, samples, damage or giveaways, newest first; each
// shop keeps its newest 1000. A pull takes the cloud copy of every shared id.
class StockWithdrawStore : public ListStore<StockWithdraw> {
 public:
  static constexpr size_t kCapPerShop = 1000;

  StockWithdrawStore(Preferences& preferences, AccountDeletionLocalFence& fence, ShopCloudSync& sync,
                     const Clock& clock, Logger& logger);

  // The stored withdrawal, given a new id and the current time, with
  // `alongside`'s texts in the commit of its list; then the shop is pushed.
  // Fails as storage refused the commit: the list as it was.
  Future<StockWithdraw> add(NewStockWithdraw withdraw, ListCommitTexts alongside = nullptr);
  Future<ShopCloudSyncResult> pullFromCloud(std::string storeId) { return pullShop(storeId); }
};

}  // namespace tamberlo
