/*
 * Supplies the summary card and the toned labels that the shift screens are built from. Tones map
 * to colours in one place, so a line has the same colour in the close form and in the report.
 */
#include "features/till/shift/shift_sheet_parts.hpp"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "features/till/parts/till_wrapped_label.hpp"
#include "ui/text/qt_text.hpp"
#include "ui/theme/pos_colors.hpp"
#include "ui/theme/pos_looks.hpp"

namespace tamberlo {
namespace shift_sheet {

QWidget* summaryCard(const std::vector<std::pair<std::string, std::string>>& rows) {
  auto* card = new QFrame;
  card->setObjectName("shift_summary_card");
  setPosBoxLook(card, posNoticeLook(pos_colors::kTableHeading, pos_colors::kLine, 12));
  auto* column = new QVBoxLayout(card);
  column->setContentsMargins(14, 6, 14, 6);
  column->setSpacing(0);
  for (size_t i = 0; i < rows.size(); ++i) {
    // The divider goes before a row and skips the first, so three rows get two dividers and none
    // sits at the card's edge.
    if (i > 0) {
      auto* divider = new QFrame;
      divider->setFixedHeight(1);
      setPosBoxLook(divider, posPanelLook(pos_colors::kLine, 0));
      column->addWidget(divider);
    }
    auto* line = new QHBoxLayout;
    line->setContentsMargins(0, 7, 0, 7);
    // The stretch gives spare width to the caption, which pushes the value to the right.
    line->addWidget(wrappedLabel(qs(rows[i].first), 14, 500, pos_colors::kSlate), 1);
    QLabel* value = wrappedLabel(qs(rows[i].second), 14, 800);
    // The name contains the caption, so rewording a caption also changes the name its value is
    // found by.
    value->setObjectName(qs("shift_summary_" + rows[i].first));
    value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    line->addWidget(value);
    column->addLayout(line);
  }
  return card;
}

QRgb toneColor(ShiftTone tone) {
  switch (tone) {
    case ShiftTone::green:
      return 0xFF15803D;
    case ShiftTone::orange:
      return 0xFFC2410C;
    case ShiftTone::red:
      return 0xFFB91C1C;
    case ShiftTone::grey:
      return pos_colors::kSlate;
    // Leaves the switch for the ink colour below, which also serves a value outside the enum.
    case ShiftTone::plain:
      break;
  }
  return pos_colors::kInk;
}

QLabel* toneLabel(const ShiftLine& line, int px, int weight) {
  return wrappedLabel(qs(line.text), px, weight, toneColor(line.tone));
}

}  // namespace shift_sheet

}  // namespace tamberlo
