#pragma once

#include <QColor>
#include <QString>
#include <string>
#include <utility>
#include <vector>

#include "features/till/shift/shift_close_figures.hpp"

class QLabel;
class QWidget;

namespace tamberlo {

// The pieces the shift screens share.
namespace shift_sheet {

// `_SummaryCard`: one row per pair, the value bold on the right, a divider
// between rows.
QWidget* summaryCard(const std::vector<std::pair<std::string, std::string>>& rows);

QRgb toneColor(ShiftTone tone);
QLabel* toneLabel(const ShiftLine& line, int px, int weight);

}  // namespace shift_sheet

}  // namespace tamberlo
