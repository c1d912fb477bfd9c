/*
 * Draws the symbols in a 24-unit box and renders them to transparent pixmaps with twice the asked
 * pixels per side. The pixmap function scales the painter so that the box fills the asked size,
 * which lets the shape code use box coordinates alone; the icon function wraps the same pixmap.
 */
#include "features/admin/settings/shop/shop_location_icons.hpp"

#include <QPainter>
#include <QPainterPath>

namespace tamberlo {
namespace {

// A map pin in a 24-unit box: a round head whose tail ends at the bottom
// centre, with a hole in the head.
QPainterPath pinShape() {
  QPainterPath pin;
  pin.moveTo(12, 23);
  pin.cubicTo(12, 23, 4.5, 14.5, 4.5, 9);
  // The head is a circle of radius 7.5 around (12, 9). Qt counts angles counterclockwise from the
  // right, so 180 starts at (4.5, 9), where the first curve ended, and -180 sweeps over the top to
  // (19.5, 9).
  pin.arcTo(QRectF(4.5, 1.5, 15, 15), 180, -180);
  pin.cubicTo(19.5, 14.5, 12, 23, 12, 23);
  pin.closeSubpath();
  QPainterPath hole;
  hole.addEllipse(QPointF(12, 9), 2.8, 2.8);
  return pin.subtracted(hole);
}

void paintShopLocationIcon(QPainter& painter, ShopLocationIcon icon, const QColor& color) {
  painter.setRenderHint(QPainter::Antialiasing);
  switch (icon) {
    case ShopLocationIcon::locationOn:
      painter.fillPath(pinShape(), color);
      break;
    case ShopLocationIcon::locationOff:
      painter.fillPath(pinShape(), color);
      // The 4-unit white line under the 2-unit coloured one leaves a white edge of 1 unit on both
      // sides; without it the slash would merge with the pin of the same colour.
      painter.setPen(QPen(Qt::white, 4, Qt::SolidLine, Qt::RoundCap));
      painter.drawLine(QPointF(3, 3), QPointF(21, 21));
      painter.setPen(QPen(color, 2, Qt::SolidLine, Qt::RoundCap));
      painter.drawLine(QPointF(3, 3), QPointF(21, 21));
      break;
    case ShopLocationIcon::map: {
      QPolygonF folded;
      folded << QPointF(3, 5) << QPointF(9, 3) << QPointF(15, 5) << QPointF(21, 3) << QPointF(21, 19) << QPointF(15, 21)
             << QPointF(9, 19) << QPointF(3, 21);
      painter.setPen(QPen(color, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
      painter.setBrush(Qt::NoBrush);
      painter.drawPolygon(folded);
      painter.drawLine(QPointF(9, 3), QPointF(9, 19));
      painter.drawLine(QPointF(15, 5), QPointF(15, 21));
      break;
    }
    case ShopLocationIcon::myLocation:
      painter.setPen(QPen(color, 2, Qt::SolidLine, Qt::RoundCap));
      painter.setBrush(Qt::NoBrush);
      painter.drawEllipse(QPointF(12, 12), 7, 7);
      painter.drawLine(QPointF(12, 1), QPointF(12, 5));
      painter.drawLine(QPointF(12, 19), QPointF(12, 23));
      painter.drawLine(QPointF(1, 12), QPointF(5, 12));
      painter.drawLine(QPointF(19, 12), QPointF(23, 12));
      painter.setPen(Qt::NoPen);
      painter.setBrush(color);
      painter.drawEllipse(QPointF(12, 12), 3.5, 3.5);
      break;
    case ShopLocationIcon::zoomIn:
    case ShopLocationIcon::zoomOut:
      painter.setPen(QPen(color, 2.5, Qt::SolidLine, Qt::RoundCap));
      painter.drawLine(QPointF(5, 12), QPointF(19, 12));
      if (icon == ShopLocationIcon::zoomIn) painter.drawLine(QPointF(12, 5), QPointF(12, 19));
      break;
  }
}

}  // namespace

QPixmap shopLocationPixmap(ShopLocationIcon icon, const QColor& color, int size) {
  const qreal ratio = 2;
  QPixmap pixmap(QSize(size, size) * ratio);
  // For size 20 the pixmap holds 40 by 40 pixels, but with this ratio the painter still works in 0
  // to 20, so the scale below is 20 / 24.
  pixmap.setDevicePixelRatio(ratio);
  // A new pixmap's contents are undefined, so it is cleared before drawing.
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.scale(size / 24.0, size / 24.0);
  paintShopLocationIcon(painter, icon, color);
  return pixmap;
}

QIcon shopLocationIcon(ShopLocationIcon icon, const QColor& color, int size) {
  return QIcon(shopLocationPixmap(icon, color, size));
}

}  // namespace tamberlo
