/*
 * Lays out the note of a cancelled bill: heading, copy and shop, dates and reason, sold lines,
 * then discount, VAT and total. The figures come from the sale as stored and are not added up
 * again here, so the note repeats what the bill holds.
 */
#include "services/print/receipts/void_note.hpp"

#include <cmath>

#include "services/print/slips/slip_formats.hpp"
#include "services/print/tax_documents/credit_note_pdf.hpp"

namespace tamberlo {
namespace {

// The formatter gets whole hundredths of a baht, rounded to nearest because a double may sit just
// beside the exact value: 12.5 baht goes in as 1250.
std::string amountOf(double baht) { return CreditNotePdf::amount(std::llround(baht * 100)); }

}  // namespace

void writeVoidNote(SlipCanvas& canvas, const std::string& copyLabel, const Sale& sale, const ShopSettings& settings,
                   const std::string& shopName) {
  const double small = canvas.sized(19, 16);
  const double size = canvas.sized(22, 20);
  canvas.textLine("ใบยกเลิกบิล", canvas.sized(30, 26), SlipAlign::centre, 8, 800);
  // An empty copy label prints as the original.
  canvas.textLine(copyLabel.empty() ? "ต้นฉบับ" : copyLabel, small);
  canvas.textLine(shopName.empty() ? settings.shopName : shopName, size);
  canvas.textLine("อ้างอิงบิล " + sale.receiptNo, small);
  canvas.textLine("วันที่ขาย " + CreditNotePdf::date(sale.createdAt), small);
  // A sale without a cancellation time still prints, with a dash.
  canvas.textLine("วันที่ยกเลิก " + (sale.cancelledAt ? CreditNotePdf::date(*sale.cancelledAt) : "-"), small);
  canvas.textLine("เหตุผล " + sale.cancelReason.value_or("-"), small);
  canvas.separator();
  for (const CartLine& line : sale.lines) {
    canvas.textLine(line.name + " × " + plainDecimal(line.qty) + " " + line.unit, size);
    canvas.pairLine("มูลค่าเดิม", amountOf(line.lineAmount()), small);
  }
  canvas.separator();
  canvas.pairLine("ส่วนลดเดิม", amountOf(sale.discount), small);
  canvas.pairLine("VAT เดิม", amountOf(sale.vatAmount), small);
  canvas.pairLine("ยอดยกเลิก", amountOf(sale.total), canvas.bodyFont());
  canvas.textLine("ไม่ใช่ใบรับเงิน / ใบลดหนี้ภาษี", small);
  canvas.textLine("พิมพ์อ้างอิง ไม่คืนเงินหรือปรับสต็อกซ้ำ", small);
}

}  // namespace tamberlo
