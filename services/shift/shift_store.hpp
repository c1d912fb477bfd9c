#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "domain/models/shift/cash_shift.hpp"
#include "services/shift/shift_sales_summary.hpp"
#include "services/stores/list_store.hpp"

namespace tamberlo {

// The cash shifts of every shop signed in on this device, in one list, each
// shop's pushed as its list document. Pulls bring in the other tills'
// shifts of the shop too; they are listed and kept as pulled, but only this
// till's own shifts count for its one open shift, its cash moves and its
// close. A shift that names no till counts as this one's.
class ShiftStore : public ListStore<CashShift> {
 public:
  static constexpr const char* kAlreadyOpen = "มีกะที่เปิดอยู่แล้ว";
  static constexpr const char* kNoOpenShift = "ไม่พบกะที่เปิดอยู่";
  static constexpr const char* kBadAmount = "จำนวนเงินต้องมากกว่า 0";
  static constexpr const char* kNoShop = "ไม่พบรหัสร้าน";

  // `deviceId` names this till; it is asked once, at hydration.
  ShiftStore(Preferences& preferences, AccountDeletionLocalFence& fence, ShopCloudSync& sync, const Clock& clock,
             Logger& logger, std::function<Future<std::string>()> deviceId);

  // Loads the list and learns this till's id, once; every call answers the
  // same future.
  Future<void> hydrate();

  // Newest opened first.
  const std::vector<CashShift>& all() const { return items(); }
  std::vector<CashShift> history() const;
  // This till's open shift.
  std::optional<CashShift> active() const;
  std::optional<CashShift> byId(const std::string& id) const;
  bool isOwn(const CashShift& shift) const;

  // Each throws StateError with its Thai text, changing nothing.
  Future<CashShift> openShift(DateTime openedAt, std::string staffId, std::string staffName, std::string storeId,
                              double openingCash);
  Future<CashShift> addCashMove(std::string shiftId, bool out, double amount, std::string note, std::string staffId,
                                std::string staffName);
  Future<CashShift> closeShift(std::string shiftId, double countedCash, std::string note, std::string staffId,
                               std::string staffName, ShiftSalesSummary summary);
  Future<ShopCloudSyncResult> pullFromCloud(std::string storeId);
  const ShopCloudSyncResult& lastCloudResult() const { return lastCloudResult_; }

  // The latest of a shift row's opening, closing and cash-move times.
  static std::optional<DateTime> activityTime(const ShopDocRow& row);

 private:
  Future<void> load();
  // This till's open shift of that id, or a StateError.
  CashShift& ownOpenShift(const std::string& id);
  Future<CashShift> replaceAndPush(CashShift next);

  std::function<Future<std::string>()> deviceIdSource_;
  std::string deviceId_;
  std::optional<Future<void>> ready_;
  ShopCloudSyncResult lastCloudResult_{true, "", 0};
};

}  // namespace tamberlo
