/*
 * Reads, writes and patches a till shift, and works out what its drawer should hold. The cash
 * moves are stored inside the shift's JSON and are summed afresh on each call, so no running total
 * has to be kept in step with them. The expected cash builds on those sums, and the cash
 * difference builds on the expected cash.
 */
#include "domain/models/shift/cash_shift.hpp"

#include "domain/models/common/json_read.hpp"
#include "domain/models/common/json_strict_int.hpp"
#include "domain/models/common/patch.hpp"

namespace tamberlo {
namespace {

using json::Json;

// Moves are read one by one; a move that fails is dropped, not the shift.
std::vector<CashMove> readMoves(const Json& json, const Clock& clock) {
  std::vector<CashMove> moves;
  const Json* list = json::find(json, "cashMoves");
  // A shift with no list of moves, or with another type under that key, reads as one without
  // moves.
  if (!list || !list->is_array()) return moves;
  for (const auto& element : *list) {
    if (!element.is_object()) continue;
    // The try block is inside the loop so that one bad move costs only itself and the moves after
    // it are still read in order. Only JsonTypeError is swallowed; another kind of exception
    // leaves the function.
    try {
      moves.push_back(CashMove::fromJson(element, clock));
    } catch (const JsonTypeError&) {
    }
  }
  return moves;
}

// The amount carries no direction: cash out is stored positive too, and the kind alone decides
// which total it joins. No moves of the kind give 0.
double sumOfKind(const std::vector<CashMove>& moves, CashMoveKind kind) {
  double total = 0;
  for (const auto& move : moves) {
    if (move.kind == kind) total += move.amount;
  }
  return total;
}

}  // namespace

CashShift CashShift::fromJson(const Json& json, const Clock& clock) {
  CashShift s;
  s.cashMoves = readMoves(json, clock);
  // Of the shift's own fields, id and openedAt are the two read as required.
  s.id = json::requireString(json, "id");
  s.storeId = json::readString(json, "storeId");
  s.openedById = json::readString(json, "openedById");
  s.openedByName = json::readString(json, "openedByName");
  s.note = json::readString(json, "note");
  s.deviceId = json::readString(json, "deviceId");
  s.openedAt = json::requireDateParsed(json, "openedAt");
  s.openingCash = json::readDouble(json, "openingCash");
  s.salesTotal = json::readDouble(json, "salesTotal");
  s.cashSales = json::readDouble(json, "cashSales");
  s.promptPaySales = json::readDouble(json, "promptPaySales");
  s.otherSales = json::readDouble(json, "otherSales");
  s.voidedTotal = json::readDouble(json, "voidedTotal");
  s.closedAt = json::optDateTextTolerant(json, "closedAt");
  s.closedById = json::optString(json, "closedById");
  s.closedByName = json::optString(json, "closedByName");
  s.closingCashCounted = json::optDouble(json, "closingCashCounted");
  // A count that comes back as none becomes 0, so the field itself never has to be optional.
  s.salesCount = json::optStrictInt(json, "salesCount").value_or(0);
  s.voidedCount = json::optStrictInt(json, "voidedCount").value_or(0);
  return s;
}

Json CashShift::toJson() const {
  Json out;
  out["id"] = id;
  out["storeId"] = storeId;
  out["openedById"] = openedById;
  out["openedByName"] = openedByName;
  out["openedAt"] = json::dateText(openedAt);
  out["openingCash"] = json::number(openingCash);
  out["closedAt"] = json::nullable(closedAt);
  out["closedById"] = json::nullable(closedById);
  out["closedByName"] = json::nullable(closedByName);
  // Tests whether a count is present, not its value: a counted drawer of 0 is written as 0, and
  // null means not yet counted.
  out["closingCashCounted"] = closingCashCounted ? json::number(*closingCashCounted) : Json(nullptr);
  out["note"] = note;
  out["salesTotal"] = json::number(salesTotal);
  out["salesCount"] = salesCount;
  out["cashSales"] = json::number(cashSales);
  out["promptPaySales"] = json::number(promptPaySales);
  out["otherSales"] = json::number(otherSales);
  out["voidedCount"] = voidedCount;
  out["voidedTotal"] = json::number(voidedTotal);
  // Set before the loop so that a shift without moves still writes an empty array; the loop alone
  // would leave the key out.
  out["cashMoves"] = Json::array();
  for (const auto& move : cashMoves) out["cashMoves"].push_back(move.toJson());
  out["deviceId"] = deviceId;
  return out;
}

CashShift CashShift::copyWith(const Patch& patch) const {
  // Starts from a full copy, so what the patch cannot name (id, store, opener, opening time,
  // opening cash and till) carries over unchanged.
  CashShift next = *this;
  applyPatch(next.closedAt, patch.closedAt);
  applyPatch(next.closedById, patch.closedById);
  applyPatch(next.closedByName, patch.closedByName);
  applyPatch(next.closingCashCounted, patch.closingCashCounted);
  applyPatch(next.note, patch.note);
  applyPatch(next.salesTotal, patch.salesTotal);
  applyPatch(next.salesCount, patch.salesCount);
  applyPatch(next.cashSales, patch.cashSales);
  applyPatch(next.promptPaySales, patch.promptPaySales);
  applyPatch(next.otherSales, patch.otherSales);
  applyPatch(next.voidedCount, patch.voidedCount);
  applyPatch(next.voidedTotal, patch.voidedTotal);
  applyPatch(next.cashMoves, patch.cashMoves);
  return next;
}

double CashShift::cashInTotal() const { return sumOfKind(cashMoves, CashMoveKind::cashIn); }

double CashShift::cashOutTotal() const { return sumOfKind(cashMoves, CashMoveKind::cashOut); }

double CashShift::expectedCash() const { return expectedCashWithLiveSales(cashSales); }

double CashShift::expectedCashWithLiveSales(double cashTakings) const {
  // With 1000 opening cash, 500 cash takings, 200 put in and 300 taken out, the drawer should hold
  // 1400. Only cash takings belong in the argument, because other payments never reach the drawer.
  return openingCash + cashTakings + cashInTotal() - cashOutTotal();
}

std::optional<double> CashShift::cashDifference() const {
  // Without this test an uncounted shift could not be told from an exact one. A count of 1390
  // against an expected 1400 gives -10.
  if (!closingCashCounted) return std::nullopt;
  return *closingCashCounted - expectedCash();
}

}  // namespace tamberlo
