#pragma once

#include "features/till/header/till_header_services.hpp"
#include "services/cloud_sync/manual_sync.hpp"
#include "services/sync/till_sync_sources.hpp"

namespace tamberlo {

class MemorySaleQueue;
class ShelfState;

// The steps of a manual sync in the order they start, each over its store;
// a step whose store operation is missing is left out. The stores, the
// queue and the shelf must outlive the steps, which may run on after a
// time-out.
ManualSyncSteps tillSyncSteps(const TillSyncStores& stores, MemorySaleQueue& sales, ShelfState& shelf,
                              const TillSyncSources& sources, const TillSyncRun& run);

}  // namespace tamberlo
