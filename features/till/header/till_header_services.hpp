#pragma once

#include <functional>

#include "features/till/header/till_device_status.hpp"
#include "services/sync/till_sync_sources.hpp"

namespace tamberlo {

class ExpenseStore;
class MemberStore;
class PromotionStore;
class PurchaseTaxStore;
class StaffStore;

// The stores a manual sync refreshes, each read as its step starts.
struct TillSyncStores {
  std::function<PromotionStore&()> promotions;
  std::function<PurchaseTaxStore&()> purchaseTax;
  std::function<ExpenseStore&()> expenses;
  std::function<MemberStore&()> members;
  std::function<StaffStore&()> staff;
};

// What the till header's tools are built over, from the composition root.
struct TillHeaderServices {
  TillSyncSources sync;
  TillSyncStores stores;
  TillDeviceProbes devices;
};

}  // namespace tamberlo
