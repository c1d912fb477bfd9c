#pragma once

#include <QRgb>
#include <QString>

class QLabel;

namespace tamberlo {

// A label in the theme's Thai type that wraps its text over lines.
QLabel* posWrappedLabel(const QString& text, int size, QRgb color, int weight = 400);

}  // namespace tamberlo
