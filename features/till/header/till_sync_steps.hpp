#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "domain/models/sale/sale.hpp"
#include "domain/models/staff/store_session.hpp"
#include "services/sync/manual_sync.hpp"

namespace tamberlo {

class ShelfState;
class TillProviders;
struct TillSyncSources;

// One manual sync of a shop: the bills to send and what the bill step
// reports back.
struct TillSyncRun {
  StoreSession session;
  std::vector<Sale> toSend;
  std::shared_ptr<int> sentBills = std::make_shared<int>(0);
  // Whether the till page is still shown.
  std::function<bool()> mounted;
};

// The steps of a manual sync in the order they start, each over its store;
// a step whose store operation is missing is left out. The hub and the
// shelf must outlive the steps, which may run on after a time-out.
// The bill step: sends the bills, marks those written as synced and pulls
// the shop's receipts, but only when every bill was written.
std::function<Future<void>()> tillBillStep(TillProviders& hub, const TillSyncSources& sources, const TillSyncRun& run);

ManualSyncSteps tillSyncSteps(TillProviders& hub, ShelfState& shelf, const TillSyncSources& sources,
                              const TillSyncRun& run);

}  // namespace tamberlo
