/*
 * Records stock withdrawals, committing each one together with any texts the caller supplies. The
 * row is shown first, then committed, and is pushed to the cloud only once the commit has
 * succeeded. A failed commit takes the row back out and reaches the caller as an exception.
 */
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

Future<StockWithdraw> StockWithdrawStore::add(NewStockWithdraw input, ListCommitTexts alongside) {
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
  const std::weak_ptr<bool> alive = aliveFlag();
  std::exception_ptr failure;
  try {
    co_await persistLocalWith(std::move(alongside));
  } catch (...) {
    failure = std::current_exception();
  }
  // The store may be destroyed during the wait, so this path touches only the coroutine's own
  // locals and skips both the rollback and the push.
  if (alive.expired() || !*alive.lock()) {
    if (failure) std::rethrow_exception(failure);
    co_return withdraw;
  }
  if (failure) {
    // Not stored: shown no longer, and no later write stores it without its stock.
    std::erase_if(rows(), [&withdraw](const StockWithdraw& row) { return row.id == withdraw.id; });
    // Listeners already heard of the row when it was inserted, so they must hear of its removal
    // too.
    notify();
    std::rethrow_exception(failure);
  }
  co_await pushShop(withdraw.storeId);
  co_return withdraw;
}

}  // namespace tamberlo
