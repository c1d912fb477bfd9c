#pragma once

#include <QColor>
#include <QString>

#include "ui/theme/pos_colors.hpp"

class QLabel;

namespace tamberlo {

// A word-wrapped label of the till's dialogs in one size, weight and colour.
QLabel* wrappedLabel(const QString& text, int px, int weight, QRgb color = pos_colors::kInk);

}  // namespace tamberlo
