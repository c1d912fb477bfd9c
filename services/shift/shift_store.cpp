/*
 * Keeps cash shifts in a ListStore and guards the changes made to them on this till. Opening, cash
 * moves and closing first wait for hydration, then check the rule they depend on, change the row
 * in memory, notify listeners, and finally persist and push the shop's list. Hydration learns the
 * till id before the rows load, since ownership is judged by comparing that id with the one in
 * each shift.
 */
#include "services/shift/shift_store.hpp"

#include <cmath>

#include "core/pref_keys.hpp"
#include "core/shell_errors.hpp"
#include "domain/models/common/record_text.hpp"
#include "platform/uuid/uuid.hpp"

namespace tamberlo {
namespace {

std::optional<DateTime> timeAt(const ShopDocRow& object, const char* key) {
  auto it = object.find(key);
  if (it == object.end() || !it->is_string()) return std::nullopt;
  return DateTime::tryParse(it->get<std::string>());
}

// An absent or unreadable time never replaces one already found.
void keepLatest(std::optional<DateTime>& latest, const std::optional<DateTime>& candidate) {
  if (candidate && (!latest || latest->isBefore(*candidate))) latest = candidate;
}

}  // namespace

// The device id source is only stored here; load() calls it. activityTime is handed to the base as
// the time of a row for merging.
ShiftStore::ShiftStore(Preferences& preferences, AccountDeletionLocalFence& fence, ShopCloudSync& sync,
                       const Clock& clock, Logger& logger, std::function<Future<std::string>()> deviceId)
    : ListStore({.key = std::string(pref_keys::kCashShifts),
                 .orderBy = &CashShift::openedAt,
                 .document = {"shopShifts", "shifts", "shifts", "shifts_v1"},
                 .mergeTimeOf = &ShiftStore::activityTime},
                preferences, fence, sync, clock, logger),
      deviceIdSource_(std::move(deviceId)) {}

Future<void> ShiftStore::hydrate() {
  // The future is kept before anyone awaits it, so callers arriving during the load join it
  // instead of starting a second one.
  if (!ready_) ready_ = load();
  return *ready_;
}

Future<void> ShiftStore::load() {
  // Without a source the id stays empty, and then only shifts that name no till count as own.
  if (deviceIdSource_) deviceId_ = co_await deviceIdSource_();
  co_await ListStore::hydrate();
}

// Cash moves count as well as opening and closing, because a move changes the row without touching
// either of those times. A shift opened at 08:00 with a move at 10:30 gives 10:30; a row with no
// readable time gives nothing.
std::optional<DateTime> ShiftStore::activityTime(const ShopDocRow& row) {
  if (!row.is_object()) return std::nullopt;
  std::optional<DateTime> latest;
  keepLatest(latest, timeAt(row, "openedAt"));
  keepLatest(latest, timeAt(row, "closedAt"));
  auto moves = row.find("cashMoves");
  if (moves != row.end() && moves->is_array()) {
    for (const auto& move : *moves) {
      if (move.is_object()) keepLatest(latest, timeAt(move, "at"));
    }
  }
  return latest;
}

bool ShiftStore::isOwn(const CashShift& shift) const { return shift.deviceId.empty() || shift.deviceId == deviceId_; }

// Includes closed shifts of other tills, in list order.
std::vector<CashShift> ShiftStore::history() const {
  std::vector<CashShift> closed;
  for (const auto& shift : items()) {
    if (shift.closedAt) closed.push_back(shift);
  }
  return closed;
}

// Looks across all shops in the list, not just one, and skips shifts left open by other tills.
std::optional<CashShift> ShiftStore::active() const {
  for (const auto& shift : items()) {
    if (!shift.closedAt && isOwn(shift)) return shift;
  }
  return std::nullopt;
}

std::optional<CashShift> ShiftStore::byId(const std::string& id) const {
  for (const auto& shift : items()) {
    if (shift.id == id) return shift;
  }
  return std::nullopt;
}

// Returns a reference into the live rows, so use it before the next co_await, during which the
// list may change. A closed shift, or one of another till, is refused just like an unknown id.
CashShift& ShiftStore::ownOpenShift(const std::string& id) {
  for (auto& shift : rows()) {
    if (shift.id == id && !shift.closedAt && isOwn(shift)) return shift;
  }
  throw StateError(kNoOpenShift);
}

// The open check runs against the stored row, not `next`, which is why a `next` that already
// carries a closing time is accepted. Listeners hear of the change before it is persisted.
Future<CashShift> ShiftStore::replaceAndPush(CashShift next) {
  ownOpenShift(next.id) = next;
  notify();
  co_await persistAndPush(next.storeId);
  co_return next;
}

Future<CashShift> ShiftStore::openShift(DateTime openedAt, std::string staffId, std::string staffName,
                                        std::string storeId, double openingCash) {
  co_await hydrate();
  // Checked after hydration, since an open shift from an earlier run is known only once the list
  // is loaded.
  if (active()) throw StateError(kAlreadyOpen);
  CashShift shift;
  shift.id = newUuidV4();
  // Normalized here so the shift and the push below use the same form of the shop id.
  shift.storeId = normalizePhone(storeId);
  shift.openedById = std::move(staffId);
  shift.openedByName = std::move(staffName);
  shift.openedAt = openedAt;
  shift.openingCash = openingCash;
  shift.deviceId = deviceId_;
  insertRow(shift);
  notify();
  co_await persistAndPush(shift.storeId);
  co_return shift;
}

Future<CashShift> ShiftStore::addCashMove(std::string shiftId, bool out, double amount, std::string note,
                                          std::string staffId, std::string staffName) {
  co_await hydrate();
  const CashShift& shift = ownOpenShift(shiftId);
  // The finite test is needed as well: NaN <= 0 is false, so NaN would pass the second test alone,
  // as would infinity.
  if (!std::isfinite(amount) || amount <= 0) throw StateError(kBadAmount);
  CashMove move{.id = newUuidV4(),
                .at = clock().now(),
                .amount = amount,
                .kind = out ? CashMoveKind::cashOut : CashMoveKind::cashIn,
                .note = trimWhitespace(note),
                .staffId = std::move(staffId),
                .staffName = std::move(staffName)};
  // Works on a copy, so the stored row stays as it was until replaceAndPush swaps in the whole
  // shift.
  auto moves = shift.cashMoves;
  moves.push_back(std::move(move));
  co_return co_await replaceAndPush(shift.copyWith({.cashMoves = std::move(moves)}));
}

// The sales figures come from the caller and are stored as given, with nothing recomputed here.
// Once closed, the shift no longer passes ownOpenShift, so a second close or a later cash move
// throws.
Future<CashShift> ShiftStore::closeShift(std::string shiftId, double countedCash, std::string note, std::string staffId,
                                         std::string staffName, ShiftSalesSummary summary) {
  co_await hydrate();
  const CashShift& shift = ownOpenShift(shiftId);
  co_return co_await replaceAndPush(shift.copyWith({.closedAt = clock().now(),
                                                    .closedById = std::move(staffId),
                                                    .closedByName = std::move(staffName),
                                                    .closingCashCounted = countedCash,
                                                    .note = std::move(note),
                                                    .salesTotal = summary.salesTotal,
                                                    .salesCount = summary.salesCount,
                                                    .cashSales = summary.cashSales,
                                                    .promptPaySales = summary.promptPaySales,
                                                    .otherSales = summary.otherSales,
                                                    .voidedCount = summary.voidedCount,
                                                    .voidedTotal = summary.voidedTotal}));
}

Future<ShopCloudSyncResult> ShiftStore::pullFromCloud(std::string storeId) {
  co_await hydrate();
  if (normalizePhone(storeId).empty()) {
    // A blank shop id is recorded as a failed result instead of thrown, and listeners are notified
    // as after a real pull.
    lastCloudResult_ = ShopCloudSyncResult{false, kNoShop, 0};
  } else {
    lastCloudResult_ = co_await pullShop(storeId);
  }
  notify();
  co_return lastCloudResult_;
}

}  // namespace tamberlo
