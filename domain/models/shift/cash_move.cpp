/*
 * Reads and writes one cash drawer movement as JSON. Reading accepts several spellings of the
 * kind, and writing uses just "in" and "out", so an old spelling is normalised once the move is
 * saved again.
 */
#include "domain/models/shift/cash_move.hpp"

#include "domain/models/common/json_read.hpp"
#include "domain/models/common/record_json.hpp"
#include "domain/models/common/record_text.hpp"

namespace tamberlo {

using json::Json;

const char* toWire(CashMoveKind kind) { return kind == CashMoveKind::cashOut ? "out" : "in"; }

CashMoveKind cashMoveKindFromWire(const std::optional<std::string>& text) {
  // A missing kind becomes the empty text here and so ends as cash in. " Cash_Out " becomes
  // "cash_out" and matches below.
  const std::string wire = asciiLowerCase(trimWhitespace(text.value_or("")));
  const bool out = wire == "out" || wire == "cashout" || wire == "cash_out";
  return out ? CashMoveKind::cashOut : CashMoveKind::cashIn;
}

CashMove CashMove::fromJson(const Json& json, const Clock& clock) {
  return {.id = json::readString(json, "id"),
          .at = json::lenientDateOrNow(json, "at", clock),
          .amount = json::readDouble(json, "amount"),
          .kind = cashMoveKindFromWire(json::optString(json, "kind")),
          .note = json::readString(json, "note"),
          .staffId = json::readString(json, "staffId"),
          .staffName = json::readString(json, "staffName")};
}

Json CashMove::toJson() const {
  Json out;
  out["id"] = id;
  out["at"] = json::dateText(at);
  out["amount"] = json::number(amount);
  out["kind"] = toWire(kind);
  out["note"] = note;
  out["staffId"] = staffId;
  out["staffName"] = staffName;
  return out;
}

}  // namespace tamberlo
