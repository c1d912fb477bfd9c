/*
 * Draws fill and border as one rounded rectangle, using the three values fixed at construction.
 */
#include "ui/controls/pos_card.hpp"

#include <QPainter>

namespace tamberlo {

PosCard::PosCard(QRgb fill, QRgb border, qreal radius, QWidget* parent)
    : QFrame(parent), fill_(fill), border_(border), radius_(radius) {}

void PosCard::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(QColor::fromRgba(border_), 1));
  painter.setBrush(QColor::fromRgba(fill_));
  // The half-pixel inset keeps the 1-wide pen wholly inside the widget, where nothing clips it.
  painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius_, radius_);
}

}  // namespace tamberlo
