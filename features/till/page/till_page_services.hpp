#pragma once

#include <functional>
#include <string>

#include "core/storage/account_deletion_local_fence.hpp"
#include "features/hub/till_shared_state.hpp"
#include "features/till/counter_services/shop_services_context.hpp"
#include "features/till/header/till_header_services.hpp"
#include "features/till/page/till_page_openers.hpp"
#include "features/till/page/till_page_stores.hpp"
#include "features/till/shelf/till_central_images.hpp"
#include "platform/async/future.hpp"
#include "platform/async/scheduler.hpp"
#include "platform/log/logger.hpp"
#include "services/catalog/shelf_state.hpp"
#include "services/settings/till_menu.hpp"

namespace tamberlo {

class AssetBundle;
class TillKeyFilter;

// What the till page is built over, from the composition root.
struct TillPageServices {
  TillSharedState& shared;
  TillPageStores stores;
  ShelfState& shelf;
  TillMenuProviders& menus;
  const AssetBundle& assets;
  Scheduler& scheduler;
  AccountDeletionLocalFence& fence;
  Logger& logger;
  // The application's one key filter and its scan stamps.
  TillKeyFilter& keys;
  TillPageOpeners openers;
  // Schedules the upload of unsynced sales and the heavy catalogue job, as
  // on coming back online.
  std::function<void()> onOnlineOrWake;
  // The central images of the start-up job and the manual sync.
  TillCentralImages centralImages;
  std::function<Future<void>(std::string storeId)> scanInventoryAlerts;
  // The router: replace the location, or push a page over the till.
  std::function<void(const std::string& location)> go;
  std::function<void(const std::string& location)> push;
  // The header tools' sync sources and device probes.
  TillHeaderServices header;
  // The counter services' contact picker and card read.
  ShopServicesHooks shopServices;
};

}  // namespace tamberlo
