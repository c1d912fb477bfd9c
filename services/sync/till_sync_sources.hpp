#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/cloud/app_check_status.hpp"
#include "domain/models/sale/sale.hpp"
#include "domain/models/staff/store_session.hpp"
#include "platform/async/future.hpp"
#include "services/cloud_sync/manual_sync.hpp"
#include "services/cloud_sync/shop_cloud_sync_result.hpp"

namespace tamberlo {

// One manual sync of a shop: the bills to send and what the bill step
// reports back.
struct TillSyncRun {
  StoreSession session;
  std::vector<Sale> toSend;
  std::shared_ptr<int> sentBills = std::make_shared<int>(0);
  // Whether the till page is still shown.
  std::function<bool()> mounted;
};

// What the till's manual sync reaches beyond the till's holders and the
// shelf. A store operation left empty leaves its step out of the sync.
struct TillSyncSources {
  // Empty: no shop is kept on this device only.
  std::function<Future<bool>(std::string storeId)> isDeviceOnly;
  // Empty: never ready.
  std::function<Future<bool>()> ensureAppCheckReady;
  std::function<AppCheckStatus()> appCheckStatus;
  // The written ids of the sales uploaded.
  std::function<Future<std::vector<std::string>>(std::vector<Sale> sales)> pushSales;
  std::function<Future<int>(std::string storeId)> pullSales;
  // The session's settings, failing when the cloud does not answer.
  std::function<Future<void>(StoreSession session)> hydrateSettingsFromCloud;
  std::function<Future<ShopCloudSyncResult>(std::string storeId)> pullProductPatches;
  std::function<Future<int>(std::string storeId)> applyProductPatches;
  // Empty: the till's step table over its stores.
  std::function<ManualSyncSteps(const TillSyncRun& run)> steps;
};

}  // namespace tamberlo
