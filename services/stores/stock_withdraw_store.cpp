#include "services/stores/stock_withdraw_store.hpp"

#include "core/pref_keys.hpp"

namespace tamberlo {

StockWithdrawStore::StockWithdrawStore(Preferences& preferences, AccountDeletionLocalFence& fence, ShopCloudSync& sync,
                                       const Clock& clock, Logger& logger)
    : ListStore({.key = std::string(pref_keys::kStockWithdraw),
                 .capPerShop = kCapPerShop,
                 .orderBy = &StockWithdraw::createdAt,
                 .document = {"shopStockWithdraw", "withdrawals", "stockWithdraw", "stock_withdraw_v1"}},
                preferences, fence, sync, clock, logger) {}

Future<StockWithdraw> StockWithdrawStore::add(NewStockWithdraw input) {
  co_await hydrate();
  StockWithdraw withdraw;
  withdraw.id = newListRowId("w_");
  withdraw.storeId = normalizePhone(input.storeId);
  withdraw.createdAt = clock().now();
  // A copy: the caller's list may change afterwards.
  withdraw.lines = input.lines;
  withdraw.reason = input.reason;
  withdraw.note = input.note;
  withdraw.actor = input.actor;
  insertRow(withdraw);
  notify();
  co_await persistAndPush(withdraw.storeId);
  co_return withdraw;
}

}  // namespace tamberlo
