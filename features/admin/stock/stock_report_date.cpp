/*
 * Formats a time's own year, month and day in Thai, reusing one locale object between calls.
 */
#include "features/admin/stock/stock_report_date.hpp"

#include <QDate>
#include <QLocale>

namespace tamberlo {

QString stockReportDate(const DateTime& time) {
  static const QLocale thai(QLocale::Thai, QLocale::Thailand);
  return thai.toString(QDate(time.year(), time.month(), time.day()), "d MMM yyyy");
}

}  // namespace tamberlo
