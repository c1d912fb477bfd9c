#pragma once

#include "domain/models/shift/cash_shift.hpp"
#include "platform/async/future.hpp"
#include "platform/time/date_time.hpp"

class QWidget;

namespace tamberlo {

// `_ShiftReportDialog`: "สรุปปิดกะ" of a closed shift, scrollable, with
// the one button "ตกลง". Done once it has closed.
Future<void> showShiftReportDialog(QWidget* context, CashShift shift, DateTime now);

}  // namespace tamberlo
