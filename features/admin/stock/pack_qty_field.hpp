#pragma once

#include <QString>

class QLineEdit;

namespace tamberlo {

// A decimal field of the pack pages (`makeDecimalField`): only digits and "." taken, the number
// keyboard, and the whole text selected by a tap while it reads as zero.
QLineEdit* makePackQtyField(const QString& text);

// The trimmed text as a number; 0 when it does not read as one.
double packQtyOf(const QLineEdit* field);

}  // namespace tamberlo
