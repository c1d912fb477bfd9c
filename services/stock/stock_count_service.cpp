#include "services/stock/stock_count_service.hpp"

#include <cmath>
#include <unordered_set>

#include "platform/async/loop_slice.hpp"
#include "services/catalog/catalog_providers.hpp"
#include "services/catalog/csv/csv_cells.hpp"
#include "services/catalog/inventory_alerts.hpp"
#include "services/catalog/patches/shop_product_patch_store.hpp"
#include "services/notifications/shop_notification_log.hpp"
#include "services/stock/shop_stock_count_draft_store.hpp"
#include "services/stock_levels/stock_ledger.hpp"

namespace tamberlo {
namespace {

constexpr double kStockCountPriceTolerance = 0.0001;

// Logging a notification never fails a save.
template <class F>
void logStockCountSafely(F log) {
  try {
    log();
  } catch (...) {
  }
}

// One product a save writes: the copy it stores, and what the notification
// of its price change needs.
struct StockCountWrite {
  Product copy;
  bool counted = false;
  bool priceEdited = false;
  double oldPrice = 0;
  StockCountDraftLine line;
};

Future<StockCountDraftRead> readStockCountDraft(StockCountService::Parts parts, std::string storeId, bool pull) {
  StockCountDraftRead read;
  try {
    if (pull) co_await parts.drafts.pullFromCloud(storeId);
    read.draft = co_await parts.drafts.load(storeId);
    read.marks = co_await parts.drafts.appliedMarks(storeId);
  } catch (...) {
    read = StockCountDraftRead{.ok = false, .message = "ดึงร่างจากคลาวด์ไม่สำเร็จ"};
  }
  co_return read;
}

// The copies are made from the catalogue as it is now; nothing changes yet.
Future<std::vector<StockCountWrite>> stockCountWrites(StockCountService::Parts parts,
                                                      std::vector<StockCountEntry> entries, DateTime now) {
  std::vector<StockCountWrite> writes;
  const CatalogIndex& index = parts.catalog.catalogIndexProvider();
  LoopSlice slice(parts.scheduler);
  for (StockCountEntry& entry : entries) {
    if (slice.spent()) co_await slice.yield();
    const Product* product = index.byId(entry.productId);
    if (product == nullptr) continue;
    const double price = entry.price.value_or(product->price);
    Product copy = product->copyWith({.price = price,
                                      .cost = entry.cost.value_or(product->cost),
                                      .stock = entry.count ? *entry.count : parts.ledger.of(entry.productId),
                                      .updatedAt = now});
    writes.push_back(
        {std::move(copy), entry.count.has_value(), entry.price.has_value(), product->price, std::move(entry.line)});
  }
  co_return writes;
}

Future<StockCountApplyResult> applyStockCount(StockCountService::Parts parts, std::string storeId,
                                              std::vector<StockCountEntry> entries, DateTime now) {
  std::vector<std::string> countedIds;
  for (const StockCountEntry& entry : entries) {
    if (entry.count) countedIds.push_back(entry.productId);
  }
  const std::vector<StockCountWrite> writes = co_await stockCountWrites(parts, std::move(entries), now);
  // Stored on the device before anything in memory or the draft moves.
  ProductPatchUpsertResult stored;
  if (!storeId.empty()) {
    std::vector<ProductPatchUpsert> upserts;
    upserts.reserve(writes.size());
    for (const StockCountWrite& write : writes) upserts.push_back({write.copy, write.counted});
    stored = co_await parts.patches.upsertAll(storeId, std::move(upserts));
  }
  const std::unordered_set<std::string> refused(stored.refused.begin(), stored.refused.end());
  StockCountApplyResult result{.refusal = refused.empty() ? "" : stored.message};

  CatalogIndex& index = parts.catalog.catalogIndexProvider();
  // A thousand lines re-index a thousand products: a slice of them a turn.
  LoopSlice slice(parts.scheduler);
  for (const StockCountWrite& write : writes) {
    if (slice.spent()) co_await slice.yield();
    if (refused.contains(write.copy.id)) continue;
    if (write.counted) parts.ledger.set(write.copy.id, write.copy.stock);
    index.upsert(write.copy);
    result.applied.push_back(write.line);
    if (write.priceEdited && std::fabs(write.copy.price - write.oldPrice) > kStockCountPriceTolerance) {
      logStockCountSafely([&] {
        parts.notifications.logShopNotification(
            write.copy.name + " · " + csvNumberText(write.oldPrice) + " → " + csvNumberText(write.copy.price) + " บาท",
            "ปรับราคา", ShopNotificationType::priceAdjust, {.amount = write.copy.price});
      });
    }
  }
  co_await slice.yield();
  if (!result.applied.empty()) touchCatalog(parts.catalog);
  co_await slice.yield();
  // A refused product's count is still to be saved: it is not told yet.
  std::erase_if(countedIds, [&](const std::string& id) { return refused.contains(id); });
  if (!countedIds.empty()) {
    logStockCountSafely([&] {
      parts.notifications.logShopNotification(
          "บันทึกการนับสต็อก " + std::to_string(countedIds.size()) + " รายการ (หลายเครื่อง)", "ปรับจำนวนสต็อก",
          ShopNotificationType::stockAdjust);
    });
    parts.alerts.checkAndLogLowStock(countedIds, storeId);
  }
  co_await slice.yield();
  if (!storeId.empty()) co_await parts.drafts.markApplied(storeId, result.applied);
  co_return result;
}

// Every typed line reaches the draft, and the other devices' lines reach
// the page, before the count is asked for.
Future<void> gatherStockCountDraft(StockCountService service, const StockCountSaveRequest& request) {
  if (request.storeId.empty()) co_return;
  try {
    if (!request.typed.empty()) {
      Future<void> pushing = service.push(request.storeId, request.typed);
      co_await pushing;
    }
    Future<void> running = request.running;
    co_await running;
  } catch (...) {
    // The entries carry what was typed; a pull that failed told its own.
  }
  Future<StockCountDraftRead> pulling = service.read(request.storeId, true);
  const StockCountDraftRead read = co_await pulling;
  request.showPulled(read);
}

Future<bool> confirmStockCount(const StockCountSaveRequest& request) {
  try {
    Future<bool> asking = request.confirm();
    co_return co_await asking;
  } catch (...) {
  }
  co_return false;
}

// Holds its own copy of the service: the caller's may go meanwhile.
Future<StockCountSaveResult> saveStockCount(StockCountService service, Scheduler& scheduler, const Clock& clock,
                                            StockCountSaveRequest request) {
  Future<void> gathering = gatherStockCountDraft(service, request);
  co_await gathering;
  // The pulled lines are shown in one turn and the question asked in the next.
  co_await nextLoopTurn(scheduler);
  Future<bool> confirming = confirmStockCount(request);
  const bool confirmed = co_await confirming;
  if (!confirmed) co_return StockCountSaveResult{};
  const DateTime now = clock.now();
  Future<StockCountApplyResult> applying = service.apply(request.storeId, request.entries(now), now);
  StockCountApplyResult applied = co_await applying;
  co_return StockCountSaveResult{.confirmed = true, .applied = std::move(applied)};
}

}  // namespace

Future<StockCountSaveResult> StockCountService::save(StockCountSaveRequest request) const {
  return saveStockCount(*this, parts_.scheduler, parts_.clock, std::move(request));
}

Future<StockCountDraftRead> StockCountService::read(std::string storeId, bool pull) const {
  return readStockCountDraft(parts_, std::move(storeId), pull);
}

Future<void> StockCountService::push(std::string storeId, std::vector<StockCountDraftLine> lines) const {
  return parts_.drafts.upsertLines(std::move(storeId), std::move(lines));
}

Future<StockCountApplyResult> StockCountService::apply(std::string storeId, std::vector<StockCountEntry> entries,
                                                       DateTime now) const {
  return applyStockCount(parts_, std::move(storeId), std::move(entries), now);
}

}  // namespace tamberlo
