#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include "core/cloud/app_check_status.hpp"
#include "domain/models/staff/store_session.hpp"
#include "platform/async/future.hpp"
#include "platform/async/scheduler.hpp"
#include "platform/log/logger.hpp"
#include "platform/state/state_holder.hpp"
#include "platform/time/clock.hpp"
#include "services/catalog/central_images.hpp"
#include "services/cloud_sync/manual_sync.hpp"
#include "services/sync/till_sync_sources.hpp"
#include "services/sync/till_sync_state.hpp"

namespace tamberlo {

class CatalogProviders;
class MemorySaleQueue;

// A notice the sync shows while it runs.
struct TillSyncNotice {
  std::string text;
  std::chrono::milliseconds duration;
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

// What the till's manual sync runs over. Once `shown` answers false (the
// page is gone) the sync ends without a final notice.
struct TillManualSyncParts {
  StateHolder<std::optional<StoreSession>>& session;
  StateHolder<TillSyncUi>& phase;
  MemorySaleQueue& queue;
  CatalogProviders& catalog;
  const Clock& clock;
  Scheduler& scheduler;
  Logger& logger;
  TillSyncSources sources;
  // The steps once App Check is ready.
  std::function<ManualSyncSteps(const TillSyncRun& run)> steps;
  // The central pictures: the cached ones laid on the catalogue, then a
  // pull with contribution after a complete sync. Each may be empty.
  std::function<Future<int>(CentralImages::Screen screen)> applyCachedImages;
  std::function<Future<AutoImageSyncResult>(CentralImages::Screen screen, std::chrono::milliseconds minimumInterval,
                                            bool contribute)>
      autoSyncImages;
  std::function<bool()> shown;
  // Each notice in turn, replacing the one before.
  std::function<void(const TillSyncNotice&)> notify;
};

// The till's manual sync of the signed-in shop: the demo shop and shops kept
// on this device only just flush the sale queue; others send the waiting
// bills and pull the shop's records when App Check is ready, and report
// what did not complete. A press while a sync runs is ignored. Only the
// device-only check's failure reaches the caller.
Future<TillSyncAnswer> runTillManualSync(TillManualSyncParts parts);

// The bill step: sends the bills, marks those written as synced and pulls
// the shop's receipts, but only when every bill was written. The queue must
// outlive the step.
std::function<Future<void>()> tillBillStep(MemorySaleQueue& queue, const TillSyncSources& sources,
                                           const TillSyncRun& run);

}  // namespace tamberlo
