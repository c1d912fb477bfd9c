#include "features/till/parts/till_dialog_card.hpp"

#include <QLayout>
#include <QPainter>
#include <QPainterPath>

#include "ui/navigation/pos_navigator.hpp"

namespace tamberlo {

TillDialogCard::TillDialogCard(int maxWidth, QWidget* parent) : QWidget(parent), maxWidth_(maxWidth) {
  setMaximumWidth(maxWidth);
}

void TillDialogCard::dismiss() {
  PosNavigator* navigator = PosNavigator::of(this);
  if (navigator && navigator->top() == PosNavigator::routeOf(this)) navigator->pop();
}

QSize TillDialogCard::sizeHint() const {
  // The navigator measures the card before it is shown: the style sheet's
  // paddings must already count.
  ensurePolished();
  return {maxWidth_, layout() ? layout()->sizeHint().height() : 0};
}

void TillDialogCard::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath shape;
  shape.addRoundedRect(QRectF(rect()), 20, 20);
  painter.fillPath(shape, Qt::white);
}

}  // namespace tamberlo
