/*
 * Makes the sales-tax report's texts: amounts, times in shop time, the line on the shop's VAT
 * mode, and a receipt's title and subtitle. Both of the latter change when returnInfo is set,
 * which marks a credit note.
 */
#include "features/admin/reports/sales_tax_texts.hpp"

#include <cmath>

#include "core/format/display_money.hpp"
#include "services/reports/report_shop_time.hpp"
#include "ui/qt_text.hpp"

namespace tamberlo {

QString salesTaxMoney(double amount) { return qs(formatDisplayMoney(amount)); }

QString salesTaxTime(const DateTime& instant) {
  const DateTime shop = reportShopTime(instant);
  // Day and month stay unpadded, hour and minute take two digits: 7 March 2024 at five past nine
  // reads 7/3/2024 09:05.
  return QString("%1/%2/%3 %4:%5")
      .arg(shop.day())
      .arg(shop.month())
      .arg(shop.year())
      .arg(shop.hour(), 2, 10, QChar('0'))
      .arg(shop.minute(), 2, 10, QChar('0'));
}

QString salesTaxModeLine(const ShopSettings& settings, double excludedAmount) {
  // The rate is a fraction. In a double 0.07 * 100 is slightly off 7, so it is rounded to a whole
  // percent.
  const QString rate = QString::number(static_cast<long long>(std::round(settings.vatRate * 100)));
  QString line = !settings.vatEnabled            ? QString("ปิด VAT ในตั้งค่าร้าน")
                 : settings.pricesIncludeVat ? "ราคารวม VAT " + rate + "%"
                                             : "ราคาแยก VAT " + rate + "%";
  line += " · ไม่รวมยอดโอน/เติม/บิลและค่าบริการที่ไม่คิด VAT";
  if (excludedAmount > 0) line += " " + salesTaxMoney(excludedAmount) + " บาท";
  return line;
}

QString salesTaxReceiptTitle(const Sale& view) {
  return (view.returnInfo ? QString("ใบลดหนี้ · ") : QString()) + qs(view.receiptNo);
}

QString salesTaxReceiptSubtitle(const Sale& view) {
  QString text = salesTaxTime(view.createdAt) + " · " + QString::number(view.lines.size()) + " รายการ";
  if (view.returnInfo) text += " · อ้างอิง " + qs(view.returnInfo->sourceReceiptNo);
  if (view.buyerTaxId && !view.buyerTaxId->empty()) text += " · มีใบกำกับ";
  return text;
}

}  // namespace tamberlo
