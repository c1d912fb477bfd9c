/*
 * Turns a shift and its sales into the text lines and tones used when showing or closing it.
 * summarizeOwnSales() picks the bills that count, shiftSummaryRows() and shiftReportLines() lay
 * out the figures, and the smaller functions word single lines. Differences are taken in whole
 * satang, so that rounding noise in doubles cannot pass for missing cash. The functions keep no
 * state, and the current time is handed in by the caller.
 */
#include "features/till/shift/shift_close_figures.hpp"

#include "core/format/display_money.hpp"
#include "core/receipts/receipt_number.hpp"
#include "domain/models/common/money.hpp"
#include "services/reports/report_date_time.hpp"

namespace tamberlo {

// The amounts in this file all pass through here, so a change of format reaches rows, differences
// and report lines together.
std::string shiftMoney(double amount) { return formatDisplayMoney(amount); }

std::string shiftDateTime(const DateTime& instant) { return reportDateTime(instant); }

// A bill whose receipt number cannot be parsed counts as sold here, so it stays in the totals
// instead of vanishing from them.
bool soldAtStation(const Sale& sale, int station) {
  const auto parsed = ReceiptNumber::parse(sale.receiptNo);
  return !parsed || parsed->station == station;
}

// Adds up the bills between the shift's opening and now that belong to this till. Empty rows are
// skipped.
ShiftSalesSummary summarizeOwnSales(const CashShift& shift, const KeyedRows<SaleRow>& rows,
                                    const TillStationTimeline& stations, const DateTime& now) {
  ShiftSalesTally tally(shift.openedAt, now);
  for (const auto& [key, row] : rows) {
    // The window first: the receipt number is read only for its few bills.
    if (!row || !tally.inWindow(*row)) continue;
    // The station is looked up for the time of the bill, not for now. If the till was station 1
    // until noon and 2 afterwards, an 11:00 bill numbered by station 1 counts, but a 13:00 one
    // with that number does not.
    if (soldAtStation(*row, stations.stationAt(row->createdAt))) tally.add(*row);
  }
  return tally.summary();
}

// The rows come in display order. Voided bills and cash moves appear only when there are any, and
// the expected cash, worked out by the caller, closes the list.
std::vector<std::pair<std::string, std::string>> shiftSummaryRows(const CashShift& live,
                                                                  const ShiftSalesSummary& summary,
                                                                  double expectedCash) {
  std::vector<std::pair<std::string, std::string>> rows = {
      {"เงินตั้งต้น", shiftMoney(live.openingCash)},       {"ยอดขายทั้งกะ", shiftMoney(summary.salesTotal)},
      {"จำนวนบิล", std::to_string(summary.salesCount)}, {"รับเงินสด", shiftMoney(summary.cashSales)},
      {"พร้อมเพย์", shiftMoney(summary.promptPaySales)}, {"ช่องทางอื่น", shiftMoney(summary.otherSales)},
  };
  if (summary.voidedCount > 0) {
    rows.emplace_back("บิลยกเลิก", std::to_string(summary.voidedCount) + " · " + shiftMoney(summary.voidedTotal));
  }
  if (live.cashInTotal() > 0) rows.emplace_back("ใส่เข้ากะ", "+" + shiftMoney(live.cashInTotal()));
  if (live.cashOutTotal() > 0) rows.emplace_back("เบิกออก", "-" + shiftMoney(live.cashOutTotal()));
  rows.emplace_back("เงินสดที่ควรมี", shiftMoney(expectedCash));
  return rows;
}

std::optional<ShiftLine> countedDifferenceLine(std::optional<double> counted, double expectedCash) {
  if (!counted) return std::nullopt;
  const int64_t difference = bahtToSatang(*counted) - bahtToSatang(expectedCash);
  if (difference == 0) return ShiftLine{"ตรงยอด", ShiftTone::green};
  if (difference > 0) return ShiftLine{"เกิน " + shiftMoney(satangToBaht(difference)), ShiftTone::orange};
  // The sign is turned round because the word in front already says that cash is missing.
  return ShiftLine{"ขาด " + shiftMoney(satangToBaht(-difference)), ShiftTone::red};
}

// Empty parts are left out together with their separator, so the line never ends in " · ".
ShiftLine cashMoveLine(const CashMove& move) {
  std::string text = move.kind == CashMoveKind::cashIn ? "ใส่เข้า" : "เบิกออก";
  if (!move.note.empty()) text += " · " + move.note;
  if (!move.staffName.empty()) text += " · " + move.staffName;
  return {text};
}

// The direction comes from the kind of the move, which chooses both the sign and the tone; the
// amount itself is printed as stored.
ShiftLine cashMoveAmount(const CashMove& move) {
  if (move.kind == CashMoveKind::cashIn) return {"+" + shiftMoney(move.amount), ShiftTone::green};
  return {"-" + shiftMoney(move.amount), ShiftTone::red};
}

// Builds the report from the totals held in the shift, without going through the sales again. A
// shift without a closing time shows now, and a missing closing name shows as "-".
std::vector<ShiftLine> shiftReportLines(const CashShift& shift, const DateTime& now) {
  std::vector<ShiftLine> lines = {
      {"เปิด: " + shiftDateTime(shift.openedAt) + " · " + shift.openedByName},
      {"ปิด: " + shiftDateTime(shift.closedAt.value_or(now)) + " · " + shift.closedByName.value_or("-")},
      {"ยอดขาย " + shiftMoney(shift.salesTotal) + " · " + std::to_string(shift.salesCount) + " บิล"},
  };
  if (shift.cashInTotal() > 0) lines.push_back({"ใส่เข้า " + shiftMoney(shift.cashInTotal())});
  if (shift.cashOutTotal() > 0) lines.push_back({"เบิกออก " + shiftMoney(shift.cashOutTotal())});
  for (const CashMove& move : shift.cashMoves) {
    std::string text =
        std::string("· ") + (move.kind == CashMoveKind::cashOut ? "เบิก" : "ใส่") + " " + shiftMoney(move.amount);
    if (!move.note.empty()) text += " (" + move.note + ")";
    lines.push_back({text, ShiftTone::grey});
  }
  // A missing count is reported as 0 here, unlike in countedDifferenceLine(): with 500 expected,
  // the difference is the whole 500 short.
  const double counted = shift.closingCashCounted.value_or(0);
  lines.push_back({"เงินสดที่ควรมี " + shiftMoney(shift.expectedCash())});
  lines.push_back({"นับได้ " + shiftMoney(counted)});
  const int64_t difference = bahtToSatang(counted) - bahtToSatang(shift.expectedCash());
  if (difference == 0) {
    lines.push_back({"ผลต่าง: ตรงยอด", ShiftTone::green});
  } else {
    // A surplus gets a "+", while a shortage is passed on as a negative amount. Both are red here;
    // countedDifferenceLine() shows a surplus in orange.
    lines.push_back(
        {"ผลต่าง: " + std::string(difference > 0 ? "+" : "") + shiftMoney(satangToBaht(difference)), ShiftTone::red});
  }
  return lines;
}

}  // namespace tamberlo
