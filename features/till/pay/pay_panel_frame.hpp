#pragma once

#include <QPainter>
#include <QWidget>

#include "ui/theme/pos_colors.hpp"

namespace tamberlo {

// The white rounded frame the pay sheet's panels sit in.
inline void paintPayPanelFrame(QWidget* panel) {
  QPainter painter(panel);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(pos_colors::color(pos_colors::kLine), 1));
  painter.setBrush(Qt::white);
  painter.drawRoundedRect(QRectF(panel->rect()).adjusted(0.5, 0.5, -0.5, -0.5), 20, 20);
}

}  // namespace tamberlo
