#pragma once

#include <optional>

#include "domain/models/accounting/shop_expense.hpp"
#include "services/stores/list_store.hpp"

namespace tamberlo {

struct NewExpense {
  std::string storeId;
  std::string title;
  double amount = 0;
  DateTime spentAt;
  ExpenseCategory category = ExpenseCategory::other;
  ExpensePayMethod payMethod = ExpensePayMethod::cash;
  std::string note;
  std::string actor;
};

// The shops' expenses, newest spent date first; each shop keeps its newest
// 2000.
class ExpenseStore : public ListStore<ShopExpense> {
 public:
  static constexpr size_t kCapPerShop = 2000;
  static constexpr const char* kTooOld = "รายจ่ายนี้เก่ากว่ารายการล่าสุด 2,000 รายการของร้าน จึงบันทึกไม่ได้";
  static constexpr const char* kNoShop = "ไม่พบรหัสร้าน";

  ExpenseStore(Preferences& preferences, AccountDeletionLocalFence& fence, ShopCloudSync& sync, const Clock& clock,
               Logger& logger);

  // Fails with StateError, changing nothing, when the shop already holds
  // 2000 newer expenses.
  Future<ShopExpense> add(NewExpense expense);
  // Nothing for an unknown id.
  Future<void> update(ShopExpense expense);
  Future<void> remove(std::string id);
  Future<ShopCloudSyncResult> pullFromCloud(std::string storeId);
  // None until the first pull.
  const std::optional<ShopCloudSyncResult>& lastPull() const { return lastPull_; }

 private:
  std::optional<ShopCloudSyncResult> lastPull_;
};

}  // namespace tamberlo
