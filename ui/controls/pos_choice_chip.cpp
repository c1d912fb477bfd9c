/*
 * Builds a checkable push button whose two looks come from its own style sheet, switched by the
 * :checked state; no exclusive group is set up here.
 */
#include "ui/controls/pos_choice_chip.hpp"

#include <QPushButton>

namespace tamberlo {

QPushButton* makePosChoiceChip(const QString& text, QWidget* parent) {
  auto* chip = new QPushButton(text, parent);
  chip->setCheckable(true);
  chip->setCursor(Qt::PointingHandCursor);
  chip->setStyleSheet(
      "QPushButton { background: #FFFFFF; color: #172139; border: 1px solid #DCE2EB; border-radius: 16px;"
      " padding: 6px 14px; font-size: 14px; font-weight: 600; }"
      "QPushButton:checked { background: #172139; color: #FFFFFF; border-color: #172139; }");
  return chip;
}

}  // namespace tamberlo
