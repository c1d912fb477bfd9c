/*
 * Turns sales into CSV text, a row per sale line in exportLines and a row per receipt in
 * exportReceipts. Both read a sale through a TaxFilingView, guard its free text against
 * spreadsheet formulas and hand the cells to a writer that has already written the byte-order mark
 * and the header. Guarding comes first and quoting last: encodeRow only quotes, so a new text
 * column has to go through salesCsvText itself. The cells of a row must follow the order of its
 * header, as nothing here compares the two.
 */
#include "services/reports/sales_csv.hpp"

#include <cmath>
#include <cstdio>

#include "core/format/fixed_decimal.hpp"
#include "core/format/spreadsheet_formula_guard.hpp"
#include "domain/models/common/number_rules.hpp"
#include "services/reports/report_period.hpp"
#include "services/reports/report_shop_time.hpp"
#include "services/reports/tax_filing_view.hpp"

namespace tamberlo {
namespace {

constexpr std::string_view kSalesCsvBom = "\xEF\xBB\xBF";

// Fourteen columns, filled by position in exportLines; a column added here needs its cell at the
// same place in the row there.
const std::vector<std::string> kSalesLinesHeader{
    "วันที่",         "เวลา",      "เลขที่ใบเสร็จ", "สินค้า",         "จำนวน",           "หน่วย",   "ราคาต่อหน่วย",
    "ส่วนลดรายการ", "ยอดรายการ", "มีVAT",       "ยอดสุทธิใบเสร็จ", "ภาษีขายVATใบเสร็จ", "พนักงาน", "สถานะ",
};

const std::vector<std::string> kSalesReceiptsHeader{
    "วันที่",    "เวลา",    "เลขที่ใบเสร็จ", "พนักงาน",    "จำนวนรายการ", "ยอดก่อนส่วนลด", "ส่วนลด", "ภาษีขาย VAT",
    "ยอดสุทธิ", "ชำระเงิน", "สมาชิก",      "เบอร์สมาชิก", "ผู้ขอใบกำกับ",   "เลขผู้เสียภาษี",  "สถานะ",
};

std::string salesCsvText(std::string_view text) { return guardSpreadsheetFormula(text); }
std::string salesCsvOptionalText(const OptionalText& text) {
  return text ? guardSpreadsheetFormula(*text) : std::string();
}

// Voided is tested first, so a voided sale that also has return info reads as cancelled, not as a
// credit note.
std::string salesCsvStatus(const Sale& sale) {
  if (sale.status == SaleStatus::voided) return "ยกเลิก";
  return sale.returnInfo ? "ใบลดหนี้ / คืนเงิน" : "ปกติ";
}

// The date and time cells of a sale, in shop time: a sale just after
// midnight belongs to the shop day it was made on, whatever the device's zone.
std::string salesCsvDate(const DateTime& instant) { return ReportPeriod::dateLabel(reportShopDay(instant)); }
std::string salesCsvClock(const DateTime& instant) {
  const DateTime shop = reportShopTime(instant);
  char clock[8];
  std::snprintf(clock, sizeof clock, "%02d:%02d", shop.hour(), shop.minute());
  return clock;
}

// Only card and custom payments show their own label, and an empty label counts as none. The
// switch has no default, so a compiler that checks enum switches can point out a method added
// later.
std::string salesCsvPaymentLabel(const PaymentSplit& payment) {
  const bool labelled = payment.label && !payment.label->empty();
  switch (payment.method) {
    case PaymentMethod::cash:
      return "เงินสด";
    case PaymentMethod::promptPay:
      return "พร้อมเพย์";
    case PaymentMethod::card:
      return labelled ? *payment.label : "บัตร / EDC";
    case PaymentMethod::custom:
      return labelled ? *payment.label : "อื่น ๆ";
    case PaymentMethod::split:
      return "ผสม";
  }
  return "";
}

// Joins the payments into one cell, as in เงินสด 100 | พร้อมเพย์ 50.50. The guard runs on the
// joined text because a card or custom label may open the cell.
std::string salesCsvPayments(const Sale& view) {
  std::string cell;
  for (const PaymentSplit& payment : view.payments) {
    if (!cell.empty()) cell += " | ";
    cell += salesCsvPaymentLabel(payment) + " " + SalesCsv::numberText(payment.amount);
  }
  return salesCsvText(cell);
}

// The header and rows joined by LF, after the byte-order mark.
class SalesCsvWriter {
 public:
  explicit SalesCsvWriter(const std::vector<std::string>& header) : text_(kSalesCsvBom) {
    text_ += SalesCsv::encodeRow(header);
  }
  void add(const std::vector<std::string>& row) {
    // The break goes before the row, so the text has none after its last row.
    text_ += '\n';
    text_ += SalesCsv::encodeRow(row);
  }
  // Moves the text out, so the writer is spent after this call.
  std::string take() { return std::move(text_); }

 private:
  std::string text_;
};

}  // namespace

std::string SalesCsv::exportLines(const std::vector<SaleRow>& sales) {
  SalesCsvWriter csv(kSalesLinesHeader);
  for (const SaleRow& row : sales) {
    const TaxFilingView taxView(*row);
    const Sale& view = *taxView;
    const std::string date = salesCsvText(salesCsvDate(view.createdAt));
    const std::string time = salesCsvText(salesCsvClock(view.createdAt));
    // Receipt total and VAT repeat on the row of each line: a receipt of three lines shows them
    // three times, so adding up those columns overcounts. A sale without lines gives no row.
    for (const CartLine& line : view.lines) {
      csv.add({date, time, salesCsvText(view.receiptNo), salesCsvText(line.name), numberText(line.qty),
               salesCsvText(line.unit), numberText(line.unitPrice), numberText(line.discount),
               numberText(line.lineAmount()), line.vatExempt ? "ไม่มี" : "มี", numberText(view.total),
               numberText(view.vatAmount), salesCsvText(view.soldBy), salesCsvStatus(view)});
    }
  }
  return csv.take();
}

std::string SalesCsv::exportReceipts(const std::vector<SaleRow>& sales) {
  SalesCsvWriter csv(kSalesReceiptsHeader);
  for (const SaleRow& row : sales) {
    const TaxFilingView taxView(*row);
    const Sale& view = *taxView;
    // Leaves out a sale with neither lines nor a positive total; one without lines but with a
    // total of 50 keeps its row.
    if (view.lines.empty() && view.total <= 0) continue;
    csv.add({salesCsvText(salesCsvDate(view.createdAt)), salesCsvText(salesCsvClock(view.createdAt)),
             salesCsvText(view.receiptNo), salesCsvText(view.soldBy), std::to_string(view.lines.size()),
             numberText(view.subtotal), numberText(view.discount), numberText(view.vatAmount), numberText(view.total),
             salesCsvPayments(view), salesCsvOptionalText(view.memberName), salesCsvOptionalText(view.memberPhone),
             salesCsvOptionalText(view.buyerName), salesCsvOptionalText(view.buyerTaxId), salesCsvStatus(view)});
  }
  return csv.take();
}

std::string SalesCsv::encodeRow(const std::vector<std::string>& fields) {
  std::string line;
  for (size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) line += ',';
    line += escape(fields[i]);
  }
  return line;
}

std::string SalesCsv::escape(std::string_view field) {
  std::string out;
  appendField(out, field, false);
  return out;
}

// Quoting is decided on the field alone, as an apostrophe needs no quotes. The apostrophe goes
// inside the opening quote so that it belongs to the cell: =A1,B2 when guarded becomes "'=A1,B2".
void SalesCsv::appendField(std::string& out, std::string_view field, bool guarded) {
  const bool quoted = field.find_first_of(",\"\n") != std::string_view::npos;
  if (quoted) out += '"';
  if (guarded) out += '\'';
  if (!quoted) {
    out += field;
    return;
  }
  for (const char c : field) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
}

std::string SalesCsv::numberText(double value) {
  // Must come before the test below, where infinity would pass as a whole number and NaN would
  // fall through to two decimals.
  value = finiteOrZero(value);
  if (value == std::trunc(value)) return fixedDecimalText(value, 0);
  return fixedDecimalText(value, 2);
}

std::string SalesCsv::withBom(std::string_view text) { return std::string(kSalesCsvBom) + std::string(text); }

}  // namespace tamberlo
