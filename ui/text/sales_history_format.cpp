/*
 * Turns amounts and instants into display strings, moving an instant to shop time before its
 * fields are read.
 */
#include "ui/text/sales_history_format.hpp"

#include "core/format/display_money.hpp"
#include "services/reports/report_shop_time.hpp"
#include "ui/text/qt_text.hpp"

namespace tamberlo {

QString historyMoney(double amount) { return qs(formatDisplayMoney(amount)); }

QString historyTime(const DateTime& instant) {
  const DateTime shop = reportShopTime(instant);
  // Only hour and minute are padded: 5 March 2024 at 9:07 gives 5/3/2024 09:07.
  return QString("%1/%2/%3 %4:%5")
      .arg(shop.day())
      .arg(shop.month())
      .arg(shop.year())
      .arg(shop.hour(), 2, 10, QChar('0'))
      .arg(shop.minute(), 2, 10, QChar('0'));
}

}  // namespace tamberlo
