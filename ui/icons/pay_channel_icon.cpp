/*
 * Draws payment channel icons as strokes in one colour, with no fills. The box is reduced to a
 * centred square, and each case gives its shapes as fractions of that square, so an icon scales to
 * any size. The painter's state is saved first and restored at the end, so each case must leave
 * the switch by break and not by return.
 */
#include "ui/icons/pay_channel_icon.hpp"

#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace tamberlo {

void paintChannelIcon(QPainter& painter, PaymentChannelIcon icon, const QRectF& box, const QColor& color) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  const double s = std::min(box.width(), box.height());
  const QRectF r(box.center().x() - s / 2, box.center().y() - s / 2, s, s);
  // The line grows with the icon: side 48 gives a width of 4. Below a side of 14.4 the minimum of
  // 1.2 takes over, so small icons stay visible.
  QPen pen(color, std::max(1.2, s / 12));
  pen.setCapStyle(Qt::RoundCap);
  pen.setJoinStyle(Qt::RoundJoin);
  painter.setPen(pen);
  painter.setBrush(Qt::NoBrush);
  // Maps fractions to painter coordinates: with side 48, (0.5, 0.12) lies 24 right of and 5.76
  // below the square's corner. It converts positions only, so widths, heights and radii below are
  // multiplied by s themselves.
  const auto at = [&](double x, double y) { return QPointF(r.left() + x * s, r.top() + y * s); };
  switch (icon) {
    case PaymentChannelIcon::qrCode:
    case PaymentChannelIcon::qrCodeScanner:
      // Three outlined squares stand in three corners; the fourth, at the lower right, holds two
      // points instead.
      for (auto [x, y] : {std::pair{0.12, 0.12}, {0.58, 0.12}, {0.12, 0.58}}) {
        painter.drawRect(QRectF(at(x, y), QSizeF(0.3 * s, 0.3 * s)));
      }
      // A point drawn with a round cap is a dot as wide as the pen.
      painter.drawPoint(at(0.72, 0.72));
      painter.drawPoint(at(0.86, 0.86));
      break;
    case PaymentChannelIcon::accountBalance:
      painter.drawPolygon(QPolygonF({at(0.1, 0.38), at(0.5, 0.12), at(0.9, 0.38)}));
      for (double x : {0.25, 0.5, 0.75}) painter.drawLine(at(x, 0.46), at(x, 0.76));
      painter.drawLine(at(0.1, 0.88), at(0.9, 0.88));
      break;
    case PaymentChannelIcon::creditCard:
      painter.drawRoundedRect(QRectF(at(0.08, 0.22), QSizeF(0.84 * s, 0.56 * s)), s / 14, s / 14);
      painter.drawLine(at(0.08, 0.4), at(0.92, 0.4));
      break;
    case PaymentChannelIcon::accountBalanceWallet:
      painter.drawRoundedRect(QRectF(at(0.1, 0.2), QSizeF(0.8 * s, 0.62 * s)), s / 12, s / 12);
      // The clasp ends at 0.56 + 0.34 = 0.9, on the wallet's own right edge at 0.1 + 0.8.
      painter.drawRect(QRectF(at(0.56, 0.4), QSizeF(0.34 * s, 0.22 * s)));
      break;
    case PaymentChannelIcon::phoneAndroid:
      painter.drawRoundedRect(QRectF(at(0.28, 0.08), QSizeF(0.44 * s, 0.84 * s)), s / 12, s / 12);
      painter.drawLine(at(0.44, 0.8), at(0.56, 0.8));
      break;
    case PaymentChannelIcon::contactless:
      for (double k : {0.18, 0.32, 0.46}) {
        // Qt counts arc angles in sixteenths of a degree, counterclockwise from three o'clock, so
        // this runs from -45 to +45 degrees and bulges to the right. The arcs share the centre
        // (0.5, 0.5); k is the radius.
        painter.drawArc(QRectF(at(0.5 - k, 0.5 - k), QSizeF(2 * k * s, 2 * k * s)), -45 * 16, 90 * 16);
      }
      break;
    case PaymentChannelIcon::volunteerActivism:
    case PaymentChannelIcon::loyalty: {
      QPainterPath heart;
      heart.moveTo(at(0.5, 0.82));
      // The left half runs from the bottom tip up to the notch at (0.5, 0.32); the next curve
      // mirrors it back to the tip.
      heart.cubicTo(at(0.0, 0.5), at(0.2, 0.05), at(0.5, 0.32));
      heart.cubicTo(at(0.8, 0.05), at(1.0, 0.5), at(0.5, 0.82));
      painter.drawPath(heart);
      break;
    }
    case PaymentChannelIcon::swapHoriz:
      // The upper arrow points right and the lower one left.
      painter.drawLine(at(0.15, 0.36), at(0.85, 0.36));
      painter.drawPolyline(QPolygonF({at(0.68, 0.2), at(0.85, 0.36), at(0.68, 0.52)}));
      painter.drawLine(at(0.15, 0.66), at(0.85, 0.66));
      painter.drawPolyline(QPolygonF({at(0.32, 0.5), at(0.15, 0.66), at(0.32, 0.82)}));
      break;
    case PaymentChannelIcon::cardGiftcard:
      painter.drawRect(QRectF(at(0.12, 0.36), QSizeF(0.76 * s, 0.5 * s)));
      painter.drawLine(at(0.12, 0.54), at(0.88, 0.54));
      painter.drawLine(at(0.5, 0.36), at(0.5, 0.86));
      // The two loops of the bow meet at x = 0.5, above the ribbon, and rest on the box top at
      // 0.18 + 0.18 = 0.36.
      painter.drawEllipse(QRectF(at(0.3, 0.18), QSizeF(0.2 * s, 0.18 * s)));
      painter.drawEllipse(QRectF(at(0.5, 0.18), QSizeF(0.2 * s, 0.18 * s)));
      break;
    case PaymentChannelIcon::starOutline: {
      QPolygonF star;
      for (int i = 0; i < 10; ++i) {
        // Ten corners, 36 degrees apart, start straight up, because y grows downwards and -90
        // degrees is the top. Even corners lie on the outer radius and odd ones on the inner, so
        // corner 0 is at (0.5, 0.11).
        const double angle = -M_PI / 2 + i * M_PI / 5;
        const double radius = i % 2 == 0 ? 0.42 : 0.18;
        // The centre sits at 0.53 because the star reaches less far down than up: the lowest tips
        // are near 0.87, which leaves similar gaps above and below.
        star << at(0.5 + radius * std::cos(angle), 0.53 + radius * std::sin(angle));
      }
      painter.drawPolygon(star);
      break;
    }
    case PaymentChannelIcon::localOffer:
      painter.drawPolygon(QPolygonF({at(0.14, 0.14), at(0.5, 0.14), at(0.88, 0.52), at(0.52, 0.88), at(0.14, 0.5)}));
      painter.drawEllipse(at(0.32, 0.32), 0.06 * s, 0.06 * s);
      break;
    case PaymentChannelIcon::attachMoney: {
      QPainterPath dollar;
      dollar.moveTo(at(0.7, 0.3));
      // Three joined curves form the S from top right to bottom left; the upright line crosses it
      // afterwards.
      dollar.cubicTo(at(0.6, 0.16), at(0.3, 0.18), at(0.32, 0.36));
      dollar.cubicTo(at(0.34, 0.52), at(0.7, 0.46), at(0.68, 0.66));
      dollar.cubicTo(at(0.66, 0.84), at(0.36, 0.84), at(0.28, 0.7));
      painter.drawPath(dollar);
      painter.drawLine(at(0.5, 0.08), at(0.5, 0.92));
      break;
    }
    case PaymentChannelIcon::storefront:
      painter.drawPolyline(QPolygonF({at(0.12, 0.38), at(0.2, 0.14), at(0.8, 0.14), at(0.88, 0.38)}));
      painter.drawLine(at(0.12, 0.38), at(0.88, 0.38));
      painter.drawRect(QRectF(at(0.18, 0.38), QSizeF(0.64 * s, 0.48 * s)));
      painter.drawRect(QRectF(at(0.42, 0.58), QSizeF(0.16 * s, 0.28 * s)));
      break;
    // Any channel icon without a case gets this note with a circle in the middle. A new enum value
    // therefore still draws something, but the compiler will not point out that its case is
    // absent.
    default:
      painter.drawRoundedRect(QRectF(at(0.06, 0.26), QSizeF(0.88 * s, 0.48 * s)), s / 16, s / 16);
      painter.drawEllipse(at(0.5, 0.5), 0.12 * s, 0.12 * s);
      break;
  }
  painter.restore();
}

}  // namespace tamberlo
