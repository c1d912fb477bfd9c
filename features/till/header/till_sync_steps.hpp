#pragma once

#include "services/sync/manual_sync.hpp"
#include "services/sync/till_sync_sources.hpp"

namespace tamberlo {

class ShelfState;
class TillProviders;

// The steps of a manual sync in the order they start, each over its store;
// a step whose store operation is missing is left out. The hub and the
// shelf must outlive the steps, which may run on after a time-out.
ManualSyncSteps tillSyncSteps(TillProviders& hub, ShelfState& shelf, const TillSyncSources& sources,
                              const TillSyncRun& run);

}  // namespace tamberlo
