/*
 * Strokes small line icons picked by name, in coordinates of a 24-unit grid that TillIconGrid maps
 * onto the target box, so one set of numbers serves any size. paintTillIcon works directly on a
 * caller's painter and gives it back with its state restored, while tillIcon runs the same drawing
 * on an offscreen pixmap and wraps that as a QIcon. The name is matched by a plain chain of string
 * comparisons, and a name that matches nothing still leaves a visible mark.
 */
#include "ui/icons/till_icons.hpp"

#include <QIcon>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include "ui/icons/pos_glyphs.hpp"
#include "ui/icons/till_icon_grid.hpp"

namespace tamberlo {

using Grid = TillIconGrid;

// Pen, brush and render hint are changed between save and restore, so each return path has to
// restore first or the caller's painter would keep them. Grid positions scale with both box sides,
// but stroke widths and small radii follow the width alone, so a square box keeps the proportions.
void paintTillIcon(QPainter& painter, std::string_view name, const QRectF& box, const QColor& color) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  const Grid g{box};
  // The stroke is a twelfth of the box with a floor of 1.5: a 24-wide box gets 2, a 48-wide box
  // gets 4, and from 18 down it stays at 1.5. Round caps and joins let separately drawn segments
  // meet without notches.
  QPen pen(color, std::max(1.5, box.width() / 12), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
  painter.setPen(pen);
  painter.setBrush(Qt::NoBrush);
  auto line = [&](double x1, double y1, double x2, double y2) { painter.drawLine(g.p(x1, y1), g.p(x2, y2)); };
  // An intentionally empty icon: returning here keeps it from reaching the dot at the end of the
  // chain.
  if (name == "blank") {
    painter.restore();
    return;
  }
  // This shape comes from the glyph set instead. The state is restored before the call, so
  // paintGlyph starts from the caller's painter and not from the pen set above.
  if (name == "storefront") {
    painter.restore();
    paintGlyph(painter, PosGlyph::storefront, box, color);
    return;
  }
  if (name == "plus" || name == "add") {
    line(12, 5, 12, 19);
    line(5, 12, 19, 12);
  } else if (name == "minus" || name == "remove") {
    line(5, 12, 19, 12);
  } else if (name == "close") {
    line(6, 6, 18, 18);
    line(18, 6, 6, 18);
  } else if (name == "check") {
    line(5, 12, 10, 17);
    line(10, 17, 19, 7);
  } else if (name == "chevron_left") {
    line(15, 5, 8, 12);
    line(8, 12, 15, 19);
  } else if (name == "chevron_right") {
    line(9, 5, 16, 12);
    line(16, 12, 9, 19);
  } else if (name == "search") {
    painter.drawEllipse(g.r(4, 4, 12, 12));
    line(14.5, 14.5, 20, 20);
  } else if (name == "cart" || name == "shopping_cart") {
    line(2, 4, 5, 4);
    line(5, 4, 8, 15);
    line(8, 15, 19, 15);
    line(19, 15, 21, 7);
    line(21, 7, 6, 7);
    // The wheel radius is in painter units, not grid units, so it is derived from the box width:
    // 1.5 for a 24-wide box.
    painter.drawEllipse(g.p(9, 19), box.width() / 16, box.width() / 16);
    painter.drawEllipse(g.p(18, 19), box.width() / 16, box.width() / 16);
  } else if (name == "receipt") {
    // A short slip torn at both ends.
    QPainterPath path(g.p(5, 4));
    // Teeth run left to right at x = 6, 8, … 18; even ones peak at y 2.5 and odd ones drop back to
    // 4, giving four peaks between the corners at 5 and 19.
    for (int tooth = 0; tooth < 7; ++tooth) path.lineTo(g.p(6 + tooth * 2, tooth % 2 ? 4 : 2.5));
    path.lineTo(g.p(19, 4));
    path.lineTo(g.p(19, 20));
    // The bottom edge goes back right to left, x = 18 down to 6, so the outline continues round
    // without crossing itself. Even teeth reach down to 21.5.
    for (int tooth = 0; tooth < 7; ++tooth) path.lineTo(g.p(18 - tooth * 2, tooth % 2 ? 20 : 21.5));
    path.lineTo(g.p(5, 20));
    path.closeSubpath();
    painter.drawPath(path);
    line(8, 9, 16, 9);
    line(8, 12, 16, 12);
    line(8, 15, 13, 15);
  } else if (name == "receipt_long") {
    QPainterPath path(g.p(6, 3));
    path.lineTo(g.p(18, 3));
    path.lineTo(g.p(18, 21));
    path.lineTo(g.p(15, 19));
    path.lineTo(g.p(12, 21));
    path.lineTo(g.p(9, 19));
    path.lineTo(g.p(6, 21));
    path.closeSubpath();
    painter.drawPath(path);
    line(9, 8, 15, 8);
    line(9, 12, 15, 12);
  } else if (name == "grid") {
    // Four 7-unit squares starting at 4 and 13 leave a 2-unit gap and end at 20, an equal margin
    // on both sides.
    for (double x : {4.0, 13.0}) {
      for (double y : {4.0, 13.0}) painter.drawRoundedRect(g.r(x, y, 7, 7), 1, 1);
    }
  } else if (name == "star") {
    QPainterPath path;
    // Ten points 36 degrees apart, alternating between radius 9.5 and 4.2. The angle starts at -90
    // degrees, which is up because y grows downwards, so the first tip lands at (12, 3). Only that
    // first point moves; the others draw lines.
    for (int i = 0; i < 10; ++i) {
      const double a = -M_PI / 2 + i * M_PI / 5;
      const double rr = i % 2 ? 4.2 : 9.5;
      const QPointF pt = g.p(12 + rr * std::cos(a), 12.5 + rr * std::sin(a));
      i ? path.lineTo(pt) : path.moveTo(pt);
    }
    path.closeSubpath();
    painter.setBrush(color);
    painter.drawPath(path);
  } else if (name == "edit") {
    line(5, 19, 6, 15);
    line(6, 15, 16, 5);
    line(16, 5, 19, 8);
    line(19, 8, 9, 18);
    line(9, 18, 5, 19);
  } else if (name == "gift") {
    painter.drawRect(g.r(4, 10, 16, 10));
    painter.drawRect(g.r(3, 7, 18, 3));
    line(12, 7, 12, 20);
    painter.drawEllipse(g.r(7, 3, 5, 4));
    painter.drawEllipse(g.r(12, 3, 5, 4));
  } else if (name == "sync_alt") {
    line(4, 8, 20, 8);
    line(16, 4, 20, 8);
    line(20, 16, 4, 16);
    line(8, 20, 4, 16);
  } else if (name == "account_balance_wallet") {
    painter.drawRoundedRect(g.r(3, 6, 18, 13), 2, 2);
    painter.drawRoundedRect(g.r(13, 10, 8, 5), 1, 1);
  } else if (name == "point_of_sale") {
    painter.drawRect(g.r(4, 13, 16, 7));
    painter.drawRect(g.r(7, 4, 10, 6));
    line(12, 10, 12, 13);
    line(8, 17, 16, 17);
  } else if (name == "sell") {
    QPainterPath path(g.p(3, 12));
    path.lineTo(g.p(11, 4));
    path.lineTo(g.p(20, 4));
    path.lineTo(g.p(20, 13));
    path.lineTo(g.p(12, 21));
    path.closeSubpath();
    painter.drawPath(path);
    painter.drawEllipse(g.p(16, 8), box.width() / 14, box.width() / 14);
  } else if (name == "calculate") {
    painter.drawRoundedRect(g.r(5, 3, 14, 18), 2, 2);
    painter.drawRect(g.r(8, 6, 8, 4));
    for (double x : {9.0, 12.0, 15.0}) {
      // A point takes the pen's width and round cap, so each shows as a round dot that grows with
      // the stroke.
      for (double y : {13.5, 17.0}) painter.drawPoint(g.p(x, y));
    }
  } else if (name == "schedule") {
    painter.drawEllipse(g.r(3, 3, 18, 18));
    line(12, 7, 12, 12);
    line(12, 12, 16, 14);
  } else if (name == "keyboard") {
    painter.drawRoundedRect(g.r(2, 6, 20, 12), 2, 2);
    line(6, 14.5, 18, 14.5);
    for (double x : {6.0, 9.0, 12.0, 15.0, 18.0}) painter.drawPoint(g.p(x, 10));
  } else if (name == "volunteer_activism") {
    QPainterPath heart(g.p(12, 19));
    // Both halves share the tip at (12, 19) and the notch at (12, 8); the control points mirror
    // each other about x = 12.
    heart.cubicTo(g.p(2, 12), g.p(6, 3), g.p(12, 8));
    heart.cubicTo(g.p(18, 3), g.p(22, 12), g.p(12, 19));
    painter.drawPath(heart);
  } else if (name == "tune") {
    line(4, 7, 20, 7);
    line(4, 17, 20, 17);
    // The knobs are filled so they read as solid over the two tracks.
    painter.setBrush(color);
    painter.drawEllipse(g.p(9, 7), box.width() / 10, box.width() / 10);
    painter.drawEllipse(g.p(15, 17), box.width() / 10, box.width() / 10);
  } else if (name == "open_with") {
    line(12, 3, 12, 21);
    line(3, 12, 21, 12);
    line(9, 6, 12, 3);
    line(15, 6, 12, 3);
    line(9, 18, 12, 21);
    line(15, 18, 12, 21);
    line(6, 9, 3, 12);
    line(6, 15, 3, 12);
    line(18, 9, 21, 12);
    line(18, 15, 21, 12);
  } else if (name == "drag_handle") {
    line(5, 8, 19, 8);
    line(5, 12, 19, 12);
    line(5, 16, 19, 16);
  } else if (name == "arrow_up") {
    line(12, 19, 12, 5);
    line(6, 11, 12, 5);
    line(18, 11, 12, 5);
  } else if (name == "arrow_down") {
    line(12, 5, 12, 19);
    line(6, 13, 12, 19);
    line(18, 13, 12, 19);
  } else if (name == "person") {
    painter.drawEllipse(g.r(8, 3, 8, 8));
    // Qt counts arc angles in sixteenths of a degree, counter-clockwise from three o'clock, so
    // this is the upper half. The rectangle runs down to y 27, but the visible shoulders end at
    // its middle, y 20.
    painter.drawArc(g.r(4, 13, 16, 14), 0, 180 * 16);
  } else if (name == "print") {
    painter.drawRect(g.r(7, 3, 10, 5));
    painter.drawRoundedRect(g.r(3, 8, 18, 9), box.width() / 12, box.width() / 12);
    painter.drawRect(g.r(7, 14, 10, 7));
  } else if (name == "qr") {
    painter.drawRect(g.r(3, 3, 7, 7));
    painter.drawRect(g.r(14, 3, 7, 7));
    painter.drawRect(g.r(3, 14, 7, 7));
    painter.drawPoint(g.p(17, 17));
  } else {
    // The fallback dot has a radius of an eighth of the box, 3 for a 24-wide one, plus half the
    // stroke.
    painter.setBrush(color);
    painter.drawEllipse(g.p(12, 12), box.width() / 8, box.width() / 8);
  }
  painter.restore();
}

// For size 24 the pixmap is 48 pixels wide and the stroke 4, which shows as a 24-unit icon with a
// stroke of 2.
QIcon tillIcon(std::string_view name, const QColor& color, int size) {
  // Drawn at twice the size, for high-density screens.
  QPixmap pixmap(size * 2, size * 2);
  // A new pixmap's content is undefined, so it must be cleared before drawing.
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  paintTillIcon(painter, name, QRectF(0, 0, size * 2, size * 2), color);
  painter.end();
  // Set only after painting: a ratio set earlier would scale the painter too, and a box of twice
  // the size would run off the pixmap.
  pixmap.setDevicePixelRatio(2.0);
  return QIcon(pixmap);
}

}  // namespace tamberlo
