#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>
#include <string>

#include "features/till/header/till_header_services.hpp"
#include "features/till/shelf/till_central_images.hpp"
#include "platform/async/future.hpp"
#include "platform/async/scheduler.hpp"
#include "platform/log/logger.hpp"

namespace tamberlo {

class ShelfState;
class TillProviders;

// What the till's manual sync runs over. `page` carries the notices and the
// details dialog; once it is gone the sync ends without a final notice.
struct TillSyncData {
  TillProviders& hub;
  ShelfState& shelf;
  TillSyncSources sources;
  Scheduler& scheduler;
  Logger& logger;
  TillCentralImages centralImages;
  QPointer<QWidget> page;
};

// The till's manual sync of the signed-in shop: the demo shop and shops kept
// on this device only just flush the sale queue; others send the waiting
// bills and pull the shop's records when App Check is ready, and report
// what did not complete. A press while a sync runs is ignored. Only the
// device-only check's failure reaches the caller.
Future<void> syncTillData(const TillSyncData& context);

}  // namespace tamberlo
