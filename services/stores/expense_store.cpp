/*
 * Keeps the shops' expenses on the device and mirrors each shop's list to the cloud. A change
 * waits for hydrate, edits the rows in memory, notifies listeners, then writes locally and pushes
 * the shop. Listeners therefore see a change before it is stored, and a refused local write does
 * not reach the caller.
 */
#include "services/stores/expense_store.hpp"

#include "core/pref_keys.hpp"
#include "core/shell_errors.hpp"

namespace tamberlo {

ExpenseStore::ExpenseStore(Preferences& preferences, AccountDeletionLocalFence& fence, ShopCloudSync& sync,
                           const Clock& clock, Logger& logger)
    : ListStore({.key = std::string(pref_keys::kExpenses),
                 .capPerShop = kCapPerShop,
                 .orderBy = &ShopExpense::spentAt,
                 .document = {"shopExpenses", "expenses", "expenses", "expenses_v1"},
                 .mergeTimeField = "createdAt"},
                preferences, fence, sync, clock, logger) {}

Future<ShopExpense> ExpenseStore::add(NewExpense input) {
  co_await hydrate();
  ShopExpense expense;
  expense.id = newListRowId("e_");
  expense.storeId = normalizePhone(input.storeId);
  expense.title = input.title;
  expense.amount = input.amount;
  expense.spentAt = input.spentAt;
  expense.createdAt = clock().now();
  expense.category = input.category;
  expense.payMethod = input.payMethod;
  expense.note = input.note;
  expense.actor = input.actor;
  // With 2000 newer rows in the shop, this one sorts to place 2001 and insertRow restores the old
  // rows, so nothing is announced or written. A spentAt equal to the oldest row's sorts ahead of
  // it and is kept.
  if (!insertRow(expense)) throw StateError(kTooOld);
  notify();
  co_await persistAndPush(expense.storeId);
  co_return expense;
}

Future<void> ExpenseStore::update(ShopExpense expense) {
  co_await hydrate();
  auto& list = rows();
  auto it = std::find_if(list.begin(), list.end(), [&](const ShopExpense& row) { return row.id == expense.id; });
  if (it == list.end()) co_return;
  expense.storeId = normalizePhone(expense.storeId);
  *it = expense;
  sortRows();
  notify();
  co_await persistAndPush(expense.storeId);
}

Future<void> ExpenseStore::remove(std::string id) {
  co_await hydrate();
  auto& list = rows();
  auto it = std::find_if(list.begin(), list.end(), [&](const ShopExpense& row) { return row.id == id; });
  std::optional<std::string> shop;
  if (it != list.end()) {
    // Copied out before erase invalidates the iterator. An unknown id leaves no shop: the list is
    // still written locally, but nothing is pushed.
    shop = it->storeId;
    list.erase(it);
  }
  notify();
  co_await persistAndPushShops(shop ? std::vector<std::string>{*shop} : std::vector<std::string>{});
}

Future<ShopCloudSyncResult> ExpenseStore::pullFromCloud(std::string storeId) {
  co_await hydrate();
  if (normalizePhone(storeId).empty()) {
    lastPull_ = ShopCloudSyncResult{false, kNoShop, 0};
  } else {
    lastPull_ = co_await pullShop(storeId);
  }
  // pullShop announces pulled rows before lastPull_ is set, so listeners need this call to see the
  // result.
  notify();
  co_return *lastPull_;
}

}  // namespace tamberlo
