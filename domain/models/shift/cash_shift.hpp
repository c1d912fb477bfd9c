#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "domain/models/common/record_hash.hpp"
#include "domain/models/shift/cash_move.hpp"
#include "platform/time/clock.hpp"
#include "platform/time/date_time.hpp"

namespace tamberlo {

// One till shift: the opening float, the cash moves made during it and, once
// closed, the count and the shift's sales summary. Open while closedAt is
// none; a closed shift stays closed.
struct CashShift {
  std::string id;
  std::string storeId;
  std::string openedById;
  std::string openedByName;
  DateTime openedAt;
  double openingCash = 0;
  std::optional<DateTime> closedAt;
  std::optional<std::string> closedById;
  std::optional<std::string> closedByName;
  std::optional<double> closingCashCounted;
  std::string note;
  double salesTotal = 0;
  int64_t salesCount = 0;
  double cashSales = 0;
  double promptPaySales = 0;
  double otherSales = 0;
  int64_t voidedCount = 0;
  double voidedTotal = 0;
  std::vector<CashMove> cashMoves;  // in the order made
  // The till that opened it; empty for a shift recorded before tills were
  // told apart, which counts as the reading device's own.
  std::string deviceId;

  // A bad openedAt throws FormatError; a cash move that does not read is
  // passed over and the shift still reads.
  static CashShift fromJson(const nlohmann::ordered_json& json, const Clock& clock);
  // All twenty keys, nulls included.
  nlohmann::ordered_json toJson() const;

  // A member given replaces its field; none can set a field back to none.
  struct Patch {
    std::optional<DateTime> closedAt;
    std::optional<std::string> closedById;
    std::optional<std::string> closedByName;
    std::optional<double> closingCashCounted;
    std::optional<std::string> note;
    std::optional<double> salesTotal;
    std::optional<int64_t> salesCount;
    std::optional<double> cashSales;
    std::optional<double> promptPaySales;
    std::optional<double> otherSales;
    std::optional<int64_t> voidedCount;
    std::optional<double> voidedTotal;
    std::optional<std::vector<CashMove>> cashMoves;
  };
  CashShift copyWith(const Patch& patch) const;

  double cashInTotal() const;
  double cashOutTotal() const;
  // Opening cash + cash sales + cash in − cash out.
  double expectedCash() const;
  // As expectedCash, with the cash takings recorded so far while open.
  double expectedCashWithLiveSales(double cashTakings) const;
  // Counted − expected (positive: more in the drawer); none until counted.
  std::optional<double> cashDifference() const;

  bool operator==(const CashShift& o) const {
    return id == o.id && openedAt == o.openedAt && closedAt == o.closedAt && openingCash == o.openingCash &&
           cashMoves == o.cashMoves;
  }
  size_t hash() const { return hashOf(id, openedAt, closedAt, openingCash, cashMoves); }
};

}  // namespace tamberlo
