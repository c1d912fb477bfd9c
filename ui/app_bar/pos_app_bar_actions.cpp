/*
 * Wraps a widget without margins and sets the style sheet here, from where it reaches the
 * QToolButtons inside.
 */
#include "ui/app_bar/pos_app_bar_actions.hpp"

#include <QVBoxLayout>

#include "ui/app_bar/pos_app_bar_icon_button.hpp"

namespace tamberlo {

PosAppBarActions::PosAppBarActions(QWidget* child, QWidget* parent) : QWidget(parent), child_(child) {
  setStyleSheet(PosAppBarIconButton::style());
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(child);
}

// Qt clamps layouts, not size hints, to a child's limits, so it is done here; the maximum wins
// over a larger minimum.
QSize PosAppBarActions::sizeHint() const {
  return child_->sizeHint().expandedTo(child_->minimumSize()).boundedTo(child_->maximumSize());
}

}  // namespace tamberlo
