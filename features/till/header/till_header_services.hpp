#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/cloud/app_check_status.hpp"
#include "domain/models/sale/sale.hpp"
#include "domain/models/staff/store_session.hpp"
#include "features/till/header/till_device_status.hpp"
#include "features/till/header/till_sync_steps.hpp"
#include "platform/async/future.hpp"
#include "services/sync/shop_cloud_sync_result.hpp"

namespace tamberlo {

// What the till's manual sync reaches beyond the hub and the shelf. A store
// operation left empty leaves its step out of the sync.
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

// What the till header's tools are built over, from the composition root.
struct TillHeaderServices {
  TillSyncSources sync;
  // None: the hub's probes.
  std::optional<TillDeviceProbes> devices;
};

}  // namespace tamberlo
