#pragma once

#include <functional>

#include "features/hub/till_shared_state.hpp"
#include "features/till/header/till_header_services.hpp"
#include "features/till/shelf/till_central_images.hpp"
#include "platform/async/future.hpp"
#include "platform/async/scheduler.hpp"
#include "platform/log/logger.hpp"
#include "platform/time/clock.hpp"
#include "services/sync/till_manual_sync.hpp"

namespace tamberlo {

class MemorySaleQueue;
class ShelfState;

// What the till page hands its manual sync. Once `shown` answers false (the
// page is gone) the sync ends without a final notice.
struct TillSyncData {
  TillSharedState& shared;
  MemorySaleQueue& sales;
  Clock& clock;
  TillSyncStores stores;
  ShelfState& shelf;
  TillSyncSources sources;
  Scheduler& scheduler;
  Logger& logger;
  TillCentralImages centralImages;
  std::function<bool()> shown;
  // Each notice in turn, replacing the one before.
  std::function<void(const TillSyncNotice&)> notify;
};

// The till's manual sync (runTillManualSync) over the shared holders, with
// the till's step table unless the sources give their own.
Future<TillSyncAnswer> syncTillData(const TillSyncData& context);

}  // namespace tamberlo
