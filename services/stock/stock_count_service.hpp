#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/async/future.hpp"
#include "platform/async/scheduler.hpp"
#include "platform/time/clock.hpp"
#include "platform/time/date_time.hpp"
#include "services/stock/stock_count_applied_marks.hpp"
#include "services/stock/stock_count_draft.hpp"

namespace tamberlo {

class CatalogProviders;
class InventoryAlerts;
class ShopNotificationLog;
class ShopProductPatchStore;
class ShopStockCountDraftStore;
class StockLedger;

// The shared draft as this device holds it, with the marks of the lines
// saves have applied; after a pull, the merge of both sides.
struct StockCountDraftRead {
  bool ok = true;
  // "ดึงร่างจากคลาวด์ไม่สำเร็จ" when the pull failed.
  std::string message;
  StockCountDraft draft;
  StockCountAppliedMarks marks;
};

// One product of a count as the page holds it: the counted quantity and
// the cost and price typed, each when there is one, and the draft line
// they stand for.
struct StockCountEntry {
  std::string productId;
  std::optional<double> count;
  std::optional<double> cost;
  std::optional<double> price;
  StockCountDraftLine line;
};

// What a save of the count answered: the lines it applied (their products
// stored, then put into the catalogue and the ledger), and the reason in
// Thai when the device refused some of them; those stay in the draft.
struct StockCountApplyResult {
  std::vector<StockCountDraftLine> applied;
  std::string refusal;

  bool ok() const { return refusal.empty(); }
};

// A save of the whole count as a page runs it; what the page holds and
// shows comes in as calls.
struct StockCountSaveRequest {
  std::string storeId;
  // The lines typed here and not yet in the draft: written first.
  std::vector<StockCountDraftLine> typed;
  // A pull already running, waited for before the save's own.
  Future<void> running = Future<void>::done();
  // The draft after the save's pull, lines of the other devices with it.
  std::function<void(const StockCountDraftRead&)> showPulled;
  // Asked a loop turn after the pulled lines are shown; true goes ahead.
  std::function<Future<bool>()> confirm;
  // The entries to apply at `now`, as the page holds them once confirmed.
  std::function<std::vector<StockCountEntry>(DateTime now)> entries;
};

// What a save answered: whether the count was confirmed, and what its
// apply answered when it was.
struct StockCountSaveResult {
  bool confirmed = false;
  StockCountApplyResult applied;
};

// The stock count's shared draft and its save. A save stores the products
// on the device first and only then changes the catalogue, the ledger and
// the revision, for the products stored; a refused product changes nothing.
class StockCountService {
 public:
  struct Parts {
    CatalogProviders& catalog;
    StockLedger& ledger;
    ShopProductPatchStore& patches;
    ShopStockCountDraftStore& drafts;
    InventoryAlerts& alerts;
    ShopNotificationLog& notifications;
    Scheduler& scheduler;
    const Clock& clock;
  };

  explicit StockCountService(Parts parts) : parts_(parts) {}

  // The local draft; with `pull`, after merging the cloud's. Never fails.
  Future<StockCountDraftRead> read(std::string storeId, bool pull) const;
  // The lines into the draft as one change, then pushed.
  Future<void> push(std::string storeId, std::vector<StockCountDraftLine> lines) const;
  // Applies the entries in their order, at `now`; an entry whose product
  // the catalogue no longer holds is skipped. Without a shop nothing is
  // stored and the draft is left alone. Never fails; holds what it needs
  // itself, so the caller may go meanwhile.
  Future<StockCountApplyResult> apply(std::string storeId, std::vector<StockCountEntry> entries, DateTime now) const;
  // Writes the typed lines, pulls the other devices' in, asks for the
  // confirmation and applies the entries then held. Nothing is applied
  // unless confirmed; a confirmation that fails is a no. Never fails.
  Future<StockCountSaveResult> save(StockCountSaveRequest request) const;

 private:
  Parts parts_;
};

}  // namespace tamberlo
