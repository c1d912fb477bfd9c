/*
 * Puts together the report's Thai texts from the shop's settings and from a sale, leaving out the
 * parts that don't apply.
 */
#include "features/admin/reports/tax/sales_tax_texts.hpp"

#include <cmath>

#include "ui/text/qt_text.hpp"
#include "ui/text/sales_history_format.hpp"

namespace tamberlo {

QString salesTaxModeLine(const ShopSettings& settings, double excludedAmount) {
  // A rate of 0.07 shows as 7. Rounding comes before the cast because a product such as 0.29 × 100
  // lands just under 29 and would be cut to 28.
  const QString rate = QString::number(static_cast<long long>(std::round(settings.vatRate * 100)));
  QString line = !settings.vatEnabled        ? QString("ปิด VAT ในตั้งค่าร้าน")
                 : settings.pricesIncludeVat ? "ราคารวม VAT " + rate + "%"
                                             : "ราคาแยก VAT " + rate + "%";
  line += " · ไม่รวมยอดโอน/เติม/บิลและค่าบริการที่ไม่คิด VAT";
  if (excludedAmount > 0) line += " " + historyMoney(excludedAmount) + " บาท";
  return line;
}

QString salesTaxReceiptTitle(const Sale& view) {
  return (view.returnInfo ? QString("ใบลดหนี้ · ") : QString()) + qs(view.receiptNo);
}

// The reference and the invoice mark are what make the card's head tall, so receiptHeadIsTall has
// to test the same conditions.
QString salesTaxReceiptSubtitle(const Sale& view) {
  QString text = historyTime(view.createdAt) + " · " + QString::number(view.lines.size()) + " รายการ";
  if (view.returnInfo) text += " · อ้างอิง " + qs(view.returnInfo->sourceReceiptNo);
  if (view.buyerTaxId && !view.buyerTaxId->empty()) text += " · มีใบกำกับ";
  return text;
}

}  // namespace tamberlo
