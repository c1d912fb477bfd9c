#include "features/till/header/till_header_icons.hpp"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>

#include "ui/icons/till_icon_grid.hpp"
#include "ui/icons/till_icons.hpp"

namespace tamberlo {
namespace {

using Grid = TillIconGrid;

// Two arcs chasing each other, each ending in an arrow head.
void syncArrows(QPainter& painter, const Grid& g) {
  const QRectF ring = g.r(5, 5, 14, 14);
  painter.drawArc(ring, 30 * 16, 150 * 16);
  painter.drawArc(ring, 210 * 16, 150 * 16);
  painter.drawLine(g.p(5.5, 8.5), g.p(5.2, 12.6));
  painter.drawLine(g.p(5.2, 12.6), g.p(8.8, 11));
  painter.drawLine(g.p(18.5, 15.5), g.p(18.8, 11.4));
  painter.drawLine(g.p(18.8, 11.4), g.p(15.2, 13));
}

}  // namespace

void paintHeaderIcon(QPainter& painter, std::string_view name, const QRectF& box, const QColor& color) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  const Grid g{box};
  painter.setPen(QPen(color, std::max(1.5, box.width() / 12), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  painter.setBrush(Qt::NoBrush);
  auto line = [&](double x1, double y1, double x2, double y2) { painter.drawLine(g.p(x1, y1), g.p(x2, y2)); };
  if (name == "sync") {
    syncArrows(painter, g);
  } else if (name == "sync_problem") {
    syncArrows(painter, g);
    line(12, 8.5, 12, 12.5);
    line(12, 15.5, 12, 15.6);
  } else if (name == "save") {
    QPainterPath body(g.p(4, 4));
    body.lineTo(g.p(17, 4));
    body.lineTo(g.p(20, 7));
    body.lineTo(g.p(20, 20));
    body.lineTo(g.p(4, 20));
    body.closeSubpath();
    painter.drawPath(body);
    painter.drawRect(g.r(8, 4, 7, 5));
    painter.drawEllipse(g.r(9.5, 12.5, 5, 5));
  } else if (name == "devices") {
    painter.drawRoundedRect(g.r(2, 5, 14, 10), 1, 1);
    line(5, 19, 13, 19);
    line(9, 15, 9, 19);
    painter.drawRoundedRect(g.r(17, 8, 5, 11), 1, 1);
  } else if (name == "monitor") {
    painter.drawRoundedRect(g.r(3, 4, 18, 12), 1.5, 1.5);
    line(12, 16, 12, 20);
    line(8, 20, 16, 20);
  } else if (name == "refresh") {
    painter.drawArc(g.r(5, 5, 14, 14), 60 * 16, 300 * 16);
    line(15.5, 3.5, 16, 6.9);
    line(16, 6.9, 12.6, 7.6);
  } else if (name == "content_copy") {
    painter.drawRoundedRect(g.r(8, 7, 11, 14), 1.5, 1.5);
    QPainterPath back(g.p(5, 16));
    back.lineTo(g.p(5, 3));
    back.lineTo(g.p(15, 3));
    painter.drawPath(back);
  } else if (name == "power") {
    painter.drawArc(g.r(5, 5, 14, 14), 120 * 16, -300 * 16);
    line(12, 3, 12, 11);
  } else if (name == "hourglass") {
    line(6, 3, 18, 3);
    line(6, 21, 18, 21);
    QPainterPath glass(g.p(7, 3));
    glass.lineTo(g.p(17, 3));
    glass.lineTo(g.p(12, 12));
    glass.lineTo(g.p(17, 21));
    glass.lineTo(g.p(7, 21));
    glass.lineTo(g.p(12, 12));
    glass.closeSubpath();
    painter.drawPath(glass);
  } else if (name == "check_circle") {
    painter.drawEllipse(g.r(3, 3, 18, 18));
    line(8, 12, 11, 15);
    line(11, 15, 16.5, 9);
  } else if (name == "error") {
    painter.drawEllipse(g.r(3, 3, 18, 18));
    line(12, 7.5, 12, 13);
    line(12, 16.4, 12, 16.5);
  } else {
    painter.restore();
    paintTillIcon(painter, name, box, color);
    return;
  }
  painter.restore();
}

QPixmap headerIconPixmap(std::string_view name, int side, const QColor& color) {
  const qreal ratio = 2;
  QPixmap pixmap(QSize(side, side) * ratio);
  pixmap.setDevicePixelRatio(ratio);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  paintHeaderIcon(painter, name, QRectF(0, 0, side, side), color);
  return pixmap;
}

}  // namespace tamberlo
