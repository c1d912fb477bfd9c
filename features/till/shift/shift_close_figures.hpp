#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "domain/models/sale/sale.hpp"
#include "domain/models/shift/cash_shift.hpp"
#include "services/settings/till_station_timeline.hpp"
#include "services/shift/shift_sales_summary.hpp"
#include "services/sync/keyed_rows.hpp"
#include "services/sync/sale_history_lock.hpp"

namespace tamberlo {

// How a shift line is coloured.
enum class ShiftTone { plain, green, orange, red, grey };

struct ShiftLine {
  std::string text;
  ShiftTone tone = ShiftTone::plain;
  bool operator==(const ShiftLine&) const = default;
};

// Whether a bill went into this till's drawer: its receipt number carries
// the station the till sells under. The queue also holds the other tills'
// bills of the shop (pulled or cached), which another drawer took. A number
// without a station (a credit note) counts.
bool soldAtStation(const Sale& sale, int station);

// The shift's live sales: the bills this till sold, under the number it held
// when each was made, walked in place among the stored rows, from the
// opening to now. Every shop's count: a shift belongs to the device and its
// drawer, which holds the cash of every bill sold through it.
ShiftSalesSummary summarizeOwnSales(const CashShift& shift, const KeyedRows<SaleRow>& rows,
                                    const TillStationTimeline& stations, const DateTime& now);

// The close form's summary card, as (label, value) rows.
std::vector<std::pair<std::string, std::string>> shiftSummaryRows(const CashShift& live,
                                                                  const ShiftSalesSummary& summary,
                                                                  double expectedCash);

// The close form's line under the count; none while the count does not read.
std::optional<ShiftLine> countedDifferenceLine(std::optional<double> counted, double expectedCash);

// A cash move as the close form lists it, and its signed amount.
ShiftLine cashMoveLine(const CashMove& move);
ShiftLine cashMoveAmount(const CashMove& move);

// The closing report's lines, in order.
std::vector<ShiftLine> shiftReportLines(const CashShift& shift, const DateTime& now);

// "#,##0.##" and "dd/MM/yyyy HH:mm" as the shift screens write them.
std::string shiftMoney(double amount);
std::string shiftDateTime(const DateTime& instant);

}  // namespace tamberlo
