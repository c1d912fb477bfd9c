/*
 * Turns purchase-tax entries into CSV text: cellsOf makes the cells of an entry, encodeRow escapes
 * and joins them, and exportEntries puts the header row on top. Formula guarding is done in
 * cellsOf and CSV escaping later in encodeRow, so a caller that builds its own cells for encodeRow
 * must guard them itself.
 */
#include "services/tax/purchase_tax_csv.hpp"

#include "core/format/spreadsheet_formula_guard.hpp"
#include "services/reports/report_period.hpp"
#include "services/reports/sales_csv.hpp"

namespace tamberlo {
namespace {

// The order must match cellsOf: nothing checks that these twelve headings line up with its twelve
// values.
const std::vector<std::string>& purchaseTaxHeaders() {
  static const std::vector<std::string> headers{"วันที่",         "เลขที่ใบกำกับ", "ชื่อผู้ขาย",      "เลขประจำตัวผู้เสียภาษี",
                                                "สาขา",        "รายละเอียด",  "มูลค่าก่อน VAT", "ภาษีซื้อ VAT",
                                                "มูลค่าไม่มี VAT", "รวมทั้งสิ้น",    "ใบลดหนี้",      "หมายเหตุ"};
  return headers;
}

std::string purchaseTaxText(const std::string& text) { return guardSpreadsheetFormula(text); }

}  // namespace

std::vector<std::string> PurchaseTaxCsv::cellsOf(const PurchaseTaxEntry& e) {
  const DateTime& d = e.invoiceDate;
  // The total is worked out here: 100 before VAT, 7 VAT and 50 without VAT give 157. A credit
  // note's amounts keep the sign they are held with.
  return {ReportPeriod::dateLabel(CivilDate{d.year(), d.month(), d.day()}),
          purchaseTaxText(e.invoiceNo),
          purchaseTaxText(e.supplierName),
          purchaseTaxText(e.supplierTaxId),
          purchaseTaxText(e.branchCode),
          purchaseTaxText(e.description),
          SalesCsv::numberText(e.amountExVat),
          SalesCsv::numberText(e.vatAmount),
          SalesCsv::numberText(e.amountNonVat),
          SalesCsv::numberText(e.amountExVat + e.vatAmount + e.amountNonVat),
          e.isCreditNote ? "ใช่" : "ไม่",
          purchaseTaxText(e.note)};
}

std::string PurchaseTaxCsv::encodeRow(const std::vector<std::string>& cells) {
  std::string line;
  for (size_t i = 0; i < cells.size(); ++i) {
    if (i > 0) line += ',';
    line += SalesCsv::escape(cells[i]);
  }
  return line;
}

std::string PurchaseTaxCsv::exportEntries(const std::vector<PurchaseTaxEntry>& entries) {
  std::string out = encodeRow(purchaseTaxHeaders());
  for (const auto& entry : entries) {
    out += '\n';
    out += encodeRow(cellsOf(entry));
  }
  return out;
}

}  // namespace tamberlo
