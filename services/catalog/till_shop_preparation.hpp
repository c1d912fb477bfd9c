#pragma once

#include <chrono>
#include <functional>
#include <string>

#include "platform/async/future.hpp"
#include "platform/log/logger.hpp"
#include "services/catalog/central_images.hpp"
#include "services/catalog/shelf_state.hpp"

namespace tamberlo {

// What a till readies for its shop once its page has shown. A step left
// empty is skipped.
struct TillShopPreparation {
  ShelfState& shelf;
  Logger& logger;
  std::function<Future<AutoImageSyncResult>(CentralImages::Screen screen, std::chrono::milliseconds minimumInterval,
                                            bool contribute)>
      autoSyncImages;
  std::function<Future<void>(std::string storeId)> scanInventoryAlerts;
};

// The shop's category and shelf orders from the cloud (both started at
// once), then the central pictures (no minimum interval, no contribution),
// then the inventory alerts; each starts only while `wanted` answers true,
// and nothing runs for the demo shop. A failed order or picture sync is a
// debug line and the work goes on; a failed alert scan fails the whole, so
// that its scheduler runs it again.
Future<void> prepareTillShop(TillShopPreparation parts, std::string storeId, std::function<bool()> wanted);

}  // namespace tamberlo
