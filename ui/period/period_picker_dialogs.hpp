#pragma once

#include <QString>

#include "ui/period/period_selection.hpp"

class QWidget;

namespace tamberlo {

// The pickers of the period selector, as dialog contents for
// showFormDialog. Each closes with a CivilDate (or a PeriodSelection::Range)
// when confirmed and with nothing when cancelled.

// The words of a date picker; each screen may ask for the day in its own.
struct DatePickerTexts {
  QString title = "เลือกวันที่";
  QString cancel = "ยกเลิก";
  QString confirm = "เลือก";
};

// One day between firstDate (1 January 2000 unless given) and lastDate.
QWidget* makeDatePickerDialog(const CivilDate& initial, const CivilDate& lastDate,
                              const CivilDate& firstDate = PeriodSelection::kFirstDay,
                              const DatePickerTexts& texts = {});
// A range of days; the end never before the start.
QWidget* makeDateRangePickerDialog(const PeriodSelection::Range& initial, const CivilDate& lastDate);
// A month (or, with pickMonth false, a year) up to lastDate; closes with the
// first day of the chosen month (the anchor's month for a year).
QWidget* makeMonthYearDialog(const QString& keyPrefix, bool pickMonth, const CivilDate& anchor,
                             const CivilDate& lastDate);

// An hour and minute of the day.
struct ClockTime {
  int hour = 0;
  int minute = 0;
  bool operator==(const ClockTime&) const = default;
};

// A time of day; closes with a ClockTime when confirmed.
QWidget* makeTimePickerDialog(const ClockTime& initial);

}  // namespace tamberlo
