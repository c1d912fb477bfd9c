/*
 * Sorts a shop's sales into ordinary sales, credit notes and cancelled bills for a period, and
 * totals each group in whole satang. fromSales does this in one pass order: keep one row per sale
 * id, apply the search, split by status and period, then sum. The other methods work from the
 * groups it stored: documents() merges cancellations and credit notes, products() totals their
 * lines, and the CSV writers format documents or totals as quoted rows.
 */
#include "services/reports/sales_adjustment_summary.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <unordered_map>

#include "core/format/fixed_decimal.hpp"
#include "core/format/slip_money.hpp"
#include "core/format/spreadsheet_formula_guard.hpp"
#include "services/reports/report_date_time.hpp"
#include "services/reports/report_numbers.hpp"
#include "services/reports/sales_csv.hpp"
#include "services/reports/tax_filing_view.hpp"

namespace tamberlo {
namespace {

// Changes only the bytes A to Z, so multi-byte UTF-8 text such as Thai passes through intact.
std::string lowerAscii(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower;
}

// Trims and lowercases what was typed; input of nothing but blanks becomes empty, which matches
// every sale.
std::string trimmedSearch(std::string_view text) {
  const size_t first = text.find_first_not_of(" \t\n\r\f\v");
  if (first == std::string_view::npos) return {};
  const size_t last = text.find_last_not_of(" \t\n\r\f\v");
  return lowerAscii(text.substr(first, last - first + 1));
}

std::string adjustmentReason(const Sale& sale) {
  // A return's own reason wins; the cancel reason is used only when there is none, and the result
  // is empty when neither exists.
  if (sale.returnInfo && !sale.returnInfo->reason.empty()) return sale.returnInfo->reason;
  return sale.cancelReason.value_or("");
}

bool matchesAdjustmentSearch(const Sale& sale, const std::string& needle) {
  if (needle.empty()) return true;
  // Only the searched text is lowercased here, so the needle must already be lowercase, as
  // trimmedSearch leaves it.
  const auto has = [&needle](std::string_view text) { return lowerAscii(text).find(needle) != std::string::npos; };
  if (has(sale.receiptNo) || has(adjustmentReason(sale))) return true;
  if (sale.returnInfo && has(sale.returnInfo->sourceReceiptNo)) return true;
  for (const OptionalText* text : {&sale.memberName, &sale.memberPhone, &sale.buyerName, &sale.buyerTaxId}) {
    if (*text && has(**text)) return true;
  }
  return std::any_of(sale.lines.begin(), sale.lines.end(), [&has](const CartLine& line) { return has(line.name); });
}

// "#,##0.######" of a magnitude.
std::string adjustmentQuantity(double qty) {
  std::string text = fixedDecimalText(std::fabs(qty), 6);
  const size_t point = text.find('.');
  // The fraction starts with its point, so the text must contain one. For 1234.5 the part
  // ".500000" shrinks to ".5" and the result is "1,234.5"; for 2 both the zeros and the point go,
  // leaving "2".
  std::string fraction = text.substr(point);
  while (!fraction.empty() && (fraction.back() == '0' || fraction.back() == '.')) fraction.pop_back();
  return groupThousands(text.substr(0, point)) + fraction;
}

std::string adjustmentLines(const Sale& sale) {
  std::string text;
  for (const CartLine& line : sale.lines) {
    if (!text.empty()) text += " · ";
    text += line.name + " × " + adjustmentQuantity(line.qty) + " " + line.unit;
  }
  return text;
}

// One row of an adjustment file: every cell quoted, text cells guarded.
struct AdjustmentCell {
  std::string text;
  bool number = false;
};

void appendAdjustmentRow(std::string& out, const std::vector<AdjustmentCell>& cells) {
  for (size_t i = 0; i < cells.size(); ++i) {
    if (i > 0) out += ',';
    // Number cells skip the guard, so an amount such as -12.50 is written exactly as formatted.
    const std::string text = cells[i].number ? cells[i].text : guardSpreadsheetFormula(cells[i].text);
    out += '"';
    for (const char c : text) {
      // A quote inside a cell is doubled, which is how CSV tells it from the closing quote.
      if (c == '"') out += '"';
      out += c;
    }
    out += '"';
  }
  out += "\r\n";
}

AdjustmentCell adjustmentText(std::string text) { return {std::move(text), false}; }
AdjustmentCell adjustmentNumber(std::string text) { return {std::move(text), true}; }

}  // namespace

// A cancelled bill is dated by its cancellation, so one sold in March and voided in April counts
// in April. Without a cancellation time it falls back to the creation time.
DateTime SalesAdjustmentSummary::eventAt(const Sale& sale) {
  if (sale.status == SaleStatus::voided && sale.cancelledAt) return *sale.cancelledAt;
  return sale.createdAt;
}

std::string SalesAdjustmentSummary::amount(int64_t cents) {
  // Negating after the cast to unsigned gives the right magnitude even for the smallest int64_t,
  // where negating the signed value would overflow.
  const uint64_t magnitude = cents < 0 ? 0 - static_cast<uint64_t>(cents) : static_cast<uint64_t>(cents);
  // For -1205 the magnitude 1205 splits into 12 and 5, and the padded result is "-12.05".
  const uint64_t fraction = magnitude % 100;
  return (cents < 0 ? "-" : "") + std::to_string(magnitude / 100) + (fraction < 10 ? ".0" : ".") +
         std::to_string(fraction);
}

SalesAdjustmentSummary SalesAdjustmentSummary::fromSales(const std::vector<SaleRow>& sales, const ReportPeriod& period,
                                                         std::string_view search, const std::string& shopCode) {
  std::vector<SaleRow> kept;
  std::unordered_map<std::string, size_t> keptById;
  for (const SaleRow& sale : sales) {
    if (sale->storeId != shopCode) continue;
    // Maps each sale id to its place in kept, so a repeated id replaces the row in its first
    // position instead of being counted twice.
    const auto [it, added] = keptById.try_emplace(sale->id, kept.size());
    if (added) {
      kept.push_back(sale);
    } else if (kept[it->second]->status != SaleStatus::voided || sale->status == SaleStatus::voided) {
      kept[it->second] = sale;
    }
  }
  // The search runs on the rows that survived, so an outdated copy of a sale cannot match in place
  // of the current one.
  const std::string needle = trimmedSearch(search);
  SalesAdjustmentSummary summary;
  for (const SaleRow& sale : kept) {
    if (!matchesAdjustmentSearch(*sale, needle)) continue;
    // Status is tested before returnInfo, so a voided credit note counts as cancelled and not as a
    // credit note.
    if (sale->status == SaleStatus::voided) {
      if (period.contains(eventAt(*sale))) summary.cancelled_.push_back(sale);
    } else if (period.contains(sale->createdAt)) {
      (sale->returnInfo ? summary.creditNotes_ : summary.sales_).push_back(sale);
    }
  }
  for (const SaleRow& sale : summary.sales_) {
    const TaxFilingView tax(*sale);
    // Each document is rounded to satang before it is added, so the totals are exact integer sums
    // of the rounded documents.
    summary.grossTaxTotalCents_ += centsOf(tax->total);
    summary.grossVatCents_ += centsOf(tax->vatAmount);
  }
  for (const SaleRow& sale : summary.creditNotes_) {
    const TaxFilingView tax(*sale);
    summary.creditVatCents_ += centsOf(std::fabs(tax->vatAmount));
    // The net is the rounded total less the rounded VAT, not a rounding of its own, so net and VAT
    // always add up to the total: 107.00 with VAT 7.00 gives 10700 - 700 = 10000.
    summary.creditNetCents_ += centsOf(std::fabs(tax->total)) - centsOf(std::fabs(tax->vatAmount));
    // The refund comes from the sale's own total, while the VAT and net figures above come from
    // its tax view. The absolute value makes the sign a credit note is stored with irrelevant.
    summary.refundedCents_ += centsOf(std::fabs(sale->total));
    summary.returnedLineCount_ += static_cast<int64_t>(sale->lines.size());
  }
  for (const SaleRow& sale : summary.cancelled_) {
    const TaxFilingView tax(*sale);
    // Taken from the sale itself; the two tax figures below come from the tax view, so the two
    // totals are kept apart.
    summary.cancelledCents_ += centsOf(sale->total);
    summary.cancelledVatCents_ += centsOf(tax->vatAmount);
    summary.cancelledTaxCents_ += centsOf(tax->total);
  }
  return summary;
}

std::vector<SaleRow> SalesAdjustmentSummary::documents() const {
  std::vector<SaleRow> documents = cancelled_;
  documents.insert(documents.end(), creditNotes_.begin(), creditNotes_.end());
  // Newest first. The sort is stable, so at equal times cancellations stay ahead of credit notes.
  std::stable_sort(documents.begin(), documents.end(), [](const SaleRow& a, const SaleRow& b) {
    return eventAt(*a).microsecondsSinceEpoch() > eventAt(*b).microsecondsSinceEpoch();
  });
  return documents;
}

std::vector<AdjustmentProductTotal> SalesAdjustmentSummary::products() const {
  std::vector<AdjustmentProductTotal> totals;
  std::unordered_map<std::string, size_t> indexByKey;
  for (const SaleRow& document : documents()) {
    const bool voided = document->status == SaleStatus::voided;
    for (const CartLine& line : document->lines) {
      // Service lines carry no goods, so they are left out of both quantities and amounts.
      if (line.isShopService()) continue;
      // The zero byte keeps id and unit apart, so "ab" with "c" and "a" with "bc" get different
      // keys. The same product in two units gets two totals.
      const auto [it, added] = indexByKey.try_emplace(line.productId + '\0' + line.unit, totals.size());
      // Documents come newest first, so a product listed under several names shows its latest one,
      // and the rows follow that order of appearance.
      if (added) totals.push_back({.name = line.name, .unit = line.unit});
      // Taken after the push_back, which may move the elements and would leave an earlier
      // reference dangling.
      AdjustmentProductTotal& total = totals[it->second];
      if (voided) {
        // Cancelled lines add quantity only; returnedCents grows from credit notes alone.
        total.cancelledQty += std::fabs(line.qty);
      } else {
        total.returnedQty += std::fabs(line.qty);
        total.returnedCents += centsOf(std::fabs(line.lineAmount()));
      }
    }
  }
  return totals;
}

std::string SalesAdjustmentSummary::documentsCsv(const std::vector<SaleRow>& documents) {
  std::string out = SalesCsv::withBom("");
  appendAdjustmentRow(
      out, {adjustmentText("ประเภท"), adjustmentText("วันที่ทำรายการ"), adjustmentText("เลขเอกสาร"),
            adjustmentText("บิลอ้างอิง"), adjustmentText("เหตุผล"), adjustmentText("มูลค่าก่อน VAT"), adjustmentText("VAT"),
            adjustmentText("ยอดรวม"), adjustmentText("จำนวนรายการ"), adjustmentText("รายการสินค้า / บริการ")});
  for (const SaleRow& row : documents) {
    const Sale& sale = *row;
    // Amounts are written as magnitudes and the type column tells a cancellation from a credit
    // note. The net column is the difference of the two rounded figures, so each row adds up.
    const int64_t totalCents = centsOf(std::fabs(sale.total));
    const int64_t vatCents = centsOf(std::fabs(sale.vatAmount));
    // Without a source receipt number, as on a plain cancellation, the reference column repeats
    // the document's own number.
    const bool fromReturn = sale.returnInfo && !sale.returnInfo->sourceReceiptNo.empty();
    appendAdjustmentRow(out,
                        {adjustmentText(sale.status == SaleStatus::voided ? "ยกเลิกทั้งบิล" : "ใบลดหนี้ / คืนสินค้า"),
                         adjustmentText(reportDateTime(eventAt(sale))), adjustmentText(sale.receiptNo),
                         adjustmentText(fromReturn ? sale.returnInfo->sourceReceiptNo : sale.receiptNo),
                         adjustmentText(adjustmentReason(sale)), adjustmentNumber(amount(totalCents - vatCents)),
                         adjustmentNumber(amount(vatCents)), adjustmentNumber(amount(totalCents)),
                         adjustmentNumber(std::to_string(sale.lines.size())), adjustmentText(adjustmentLines(sale))});
  }
  return out;
}

std::string SalesAdjustmentSummary::taxSummaryCsv() const {
  // The two cancelled figures close the list for reference. fromSales kept those bills out of the
  // gross sales, so they are not to be subtracted from it.
  const std::pair<const char*, int64_t> figures[] = {
      {"ยอดขายก่อนลดหนี้ (ไม่รวมบิลยกเลิก)", grossTaxTotalCents()},
      {"VAT จากยอดขายก่อนลดหนี้", grossVatCents()},
      {"มูลค่าลดหนี้ก่อน VAT", creditNetCents()},
      {"VAT ที่ลดจากใบลดหนี้", creditVatCents()},
      {"ยอดลดหนี้รวม VAT", creditTotalCents()},
      {"ยอดขายสุทธิหลังลดหนี้", netTaxTotalCents()},
      {"มูลค่าสุทธิก่อน VAT", netBeforeVatCents()},
      {"VAT สุทธิหลังลดหนี้", netVatCents()},
      {"บิลยกเลิก (อ้างอิง ไม่หักซ้ำ)", cancelledTaxCents()},
      {"VAT บิลยกเลิก (อ้างอิง ไม่หักซ้ำ)", cancelledVatCents()},
  };
  std::string out = SalesCsv::withBom("");
  appendAdjustmentRow(out, {adjustmentText("รายการสรุป"), adjustmentText("จำนวนเงิน"), adjustmentText("หน่วย")});
  for (const auto& [label, cents] : figures) {
    appendAdjustmentRow(out, {adjustmentText(label), adjustmentNumber(amount(cents)), adjustmentText("บาท")});
  }
  return out;
}

}  // namespace tamberlo
