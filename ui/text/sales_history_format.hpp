#pragma once

#include <QString>

#include "platform/time/date_time.hpp"

namespace tamberlo {

// "#,##0.##" as th_TH writes it; the history's figures and the detail page's.
QString historyMoney(double amount);
// "d/M/yyyy HH:mm" of the instant in shop time.
QString historyTime(const DateTime& instant);

}  // namespace tamberlo
