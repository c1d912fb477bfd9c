/*
 * Paints a 28-pixel white box with a pencil in the middle of the widget, while the whole widget
 * takes input. Double click and keys both end in activated(); the plain mouse handlers only
 * swallow their events.
 */
#include "features/till/parts/till_pencil_button.hpp"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include "ui/icons/material_icons.hpp"
#include "ui/theme/pos_colors.hpp"

namespace tamberlo {

TillPencilButton::TillPencilButton(QWidget* parent) : QWidget(parent) {
  // Focus comes by Tab only, so a click does not move it here.
  setFocusPolicy(Qt::TabFocus);
  setCursor(Qt::PointingHandCursor);
  setAccessibleName("แก้ไข");
}

void TillPencilButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF box(width() / 2.0 - 14, height() / 2.0 - 14, 28, 28);
  QPainterPath shape;
  shape.addRoundedRect(box, 8, 8);
  painter.fillPath(shape, Qt::white);
  painter.setPen(QPen(pos_colors::color(pos_colors::kLine), 1));
  painter.drawPath(shape);
  paintMaterialIcon(painter, "edit", box.adjusted(6, 6, -6, -6), pos_colors::color(pos_colors::kBrand));
}

// QWidget ignores mouse events by default, which would pass the tap on to the parent.
void TillPencilButton::mousePressEvent(QMouseEvent* event) { event->accept(); }
void TillPencilButton::mouseReleaseEvent(QMouseEvent* event) { event->accept(); }

void TillPencilButton::mouseDoubleClickEvent(QMouseEvent* event) {
  // Qt sends this in place of the second press, so one double click emits activated() once.
  event->accept();
  emit activated();
}

void TillPencilButton::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) {
    emit activated();
    return;
  }
  // Other keys go to the base class, which leaves them for the parent to handle.
  QWidget::keyPressEvent(event);
}

}  // namespace tamberlo
