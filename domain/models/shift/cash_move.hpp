#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "domain/models/common/record_hash.hpp"
#include "platform/time/clock.hpp"
#include "platform/time/date_time.hpp"

namespace tamberlo {

enum class CashMoveKind { cashIn, cashOut };

// "in" or "out" on the wire.
const char* toWire(CashMoveKind kind);
// "out", "cashout" and "cash_out" in any case and with blanks around are
// cash out; every other text, none included, is cash in.
CashMoveKind cashMoveKindFromWire(const std::optional<std::string>& text);

// Cash put into or taken out of the drawer during a shift.
struct CashMove {
  std::string id;
  DateTime at;
  double amount = 0;  // positive baht
  CashMoveKind kind = CashMoveKind::cashIn;
  std::string note;
  std::string staffId;
  std::string staffName;

  // An unreadable time is the clock's now.
  static CashMove fromJson(const nlohmann::ordered_json& json, const Clock& clock);
  nlohmann::ordered_json toJson() const;

  bool operator==(const CashMove&) const = default;
  size_t hash() const { return hashOf(id, at, amount, kind, note, staffId, staffName); }
};

}  // namespace tamberlo
