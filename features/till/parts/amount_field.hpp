#pragma once

#include <QString>

class QLineEdit;

namespace tamberlo {

// A money field of the till's side screens: only 0–9 and "." enter (a
// comma never does), a decimal keyboard, and a tap while it reads as zero
// selects the whole text so the next key replaces it.
QLineEdit* makeAmountField(const QString& objectName, const QString& text = {});

}  // namespace tamberlo
