#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include "core/cloud/app_check_status.hpp"
#include "features/till/header/till_header_services.hpp"
#include "features/till/shelf/till_central_images.hpp"
#include "platform/async/future.hpp"
#include "platform/async/scheduler.hpp"
#include "platform/log/logger.hpp"

namespace tamberlo {

class ShelfState;
class TillProviders;

// A notice the sync shows while it runs.
struct TillSyncNotice {
  std::string text;
  std::chrono::milliseconds duration;
};

// What the till's manual sync runs over. Once `shown` answers false (the
// page is gone) the sync ends without a final notice.
struct TillSyncData {
  TillProviders& hub;
  ShelfState& shelf;
  TillSyncSources sources;
  Scheduler& scheduler;
  Logger& logger;
  TillCentralImages centralImages;
  std::function<bool()> shown;
  // Each notice in turn, replacing the one before.
  std::function<void(const TillSyncNotice&)> notify;
};

// An incomplete sync's details, for the page to offer to the cashier.
struct TillSyncDetails {
  bool appCheckReady = false;
  AppCheckStatus appCheck;
  std::string failure;
};

// The sync's answer once it is over: the details of an incomplete sync
// while its shop is still signed in and the page still shown.
struct TillSyncAnswer {
  std::optional<TillSyncDetails> details;
};

// The till's manual sync of the signed-in shop: the demo shop and shops kept
// on this device only just flush the sale queue; others send the waiting
// bills and pull the shop's records when App Check is ready, and report
// what did not complete. A press while a sync runs is ignored. Only the
// device-only check's failure reaches the caller.
Future<TillSyncAnswer> syncTillData(const TillSyncData& context);

}  // namespace tamberlo
