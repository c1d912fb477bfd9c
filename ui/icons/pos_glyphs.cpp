/*
 * Draws the app's own line glyphs from coordinates on a fixed grid, without an icon font.
 * paintGlyph() maps the grid to the target box and sets the pen, and drawGlyph() then picks the
 * strokes. Outlines take their colour from that pen, while solid parts are filled with the colour
 * passed along, since the brush is off. glyphPixmap() and glyphIcon() build on paintGlyph() for
 * labels and buttons.
 */
#include "ui/icons/pos_glyphs.hpp"

#include <QPainter>
#include <QPainterPath>

namespace tamberlo {
namespace {

// Every glyph is drawn on a 24 × 24 grid with a 2-unit line.
using Points = std::initializer_list<QPointF>;

// Joins the points into one open path, so corners get the pen's round join and only the two ends
// get caps. To close a shape, the caller repeats the first point.
void polyline(QPainter& p, Points points) {
  QPainterPath path;
  bool first = true;
  for (const QPointF& pt : points) {
    if (first)
      path.moveTo(pt);
    else
      path.lineTo(pt);
    first = false;
  }
  p.drawPath(path);
}

// The page, the header line and the two binding rings shared by both calendar glyphs; each adds
// its own day marks below y = 10.
void calendarFrame(QPainter& p) {
  p.drawRoundedRect(QRectF(3.5, 5, 17, 15.5), 2, 2);
  polyline(p, {{3.5, 10}, {20.5, 10}});
  polyline(p, {{8, 3}, {8, 7}});
  polyline(p, {{16, 3}, {16, 7}});
}

// The filled flag affects only the awning and the door; the wall between them is an outline in
// both forms. Filled parts get no stroke, so they end exactly at their coordinates.
void storefrontShape(QPainter& p, bool filled, const QColor& color) {
  QPainterPath awning;
  awning.moveTo(3, 9.5);
  awning.lineTo(4.6, 4);
  awning.lineTo(19.4, 4);
  awning.lineTo(21, 9.5);
  awning.closeSubpath();
  if (filled)
    p.fillPath(awning, color);
  else
    p.drawPath(awning);
  p.drawRect(QRectF(5, 10.5, 14, 9.5));
  const QRectF door(10, 14, 4, 6);
  if (filled)
    p.fillRect(door, color);
  else
    p.drawRect(door);
}

// A four-pointed star around `centre`, its points `reach` away.
QPainterPath sparklePath(const QPointF& centre, double reach) {
  // The control points lie close to the centre, 0.96 away on each axis for a reach of 8, which
  // pulls the sides inwards and leaves four sharp points.
  const double waist = reach * 0.12;
  QPainterPath star;
  star.moveTo(centre.x(), centre.y() - reach);
  star.quadTo(centre.x() + waist, centre.y() - waist, centre.x() + reach, centre.y());
  star.quadTo(centre.x() + waist, centre.y() + waist, centre.x(), centre.y() + reach);
  star.quadTo(centre.x() - waist, centre.y() + waist, centre.x() - reach, centre.y());
  star.quadTo(centre.x() - waist, centre.y() - waist, centre.x(), centre.y() - reach);
  return star;
}

// Expects the painter already scaled to the grid, with pen and brush set by paintGlyph(). There is
// no default case, so a glyph without a case draws nothing.
void drawGlyph(QPainter& p, PosGlyph glyph, const QColor& color) {
  switch (glyph) {
    case PosGlyph::arrowBack:
      // The shaft stops at 4.5, just short of the head's tip at 4, so its round cap does not stick
      // out past the tip.
      polyline(p, {{20, 12}, {4.5, 12}});
      polyline(p, {{11, 5}, {4, 12}, {11, 19}});
      break;
    case PosGlyph::close:
      polyline(p, {{6, 6}, {18, 18}});
      polyline(p, {{18, 6}, {6, 18}});
      break;
    case PosGlyph::check:
      polyline(p, {{4.5, 12.5}, {9.5, 17.5}, {19.5, 7}});
      break;
    case PosGlyph::calendar:
      calendarFrame(p);
      p.fillRect(QRectF(7, 13, 3.5, 3.5), color);
      break;
    case PosGlyph::dateRange:
      calendarFrame(p);
      // Three marks, each 2.5 wide and centred on its x: the first covers 6.25 to 8.75.
      for (double x : {7.5, 12.0, 16.5}) p.fillRect(QRectF(x - 1.25, 13.5, 2.5, 2.5), color);
      break;
    case PosGlyph::expandMore:
      polyline(p, {{7, 10}, {12, 15}, {17, 10}});
      break;
    case PosGlyph::cropSquare:
      p.drawRoundedRect(QRectF(5, 5, 14, 14), 2, 2);
      break;
    case PosGlyph::fullImage:
      // Four corner brackets, clockwise from the top left.
      polyline(p, {{4, 9}, {4, 4}, {9, 4}});
      polyline(p, {{15, 4}, {20, 4}, {20, 9}});
      polyline(p, {{20, 15}, {20, 20}, {15, 20}});
      polyline(p, {{9, 20}, {4, 20}, {4, 15}});
      break;
    case PosGlyph::openInNew:
      // The frame is left open at the upper right, where the arrow passes out.
      polyline(p, {{11, 5}, {5, 5}, {5, 19}, {19, 19}, {19, 13}});
      polyline(p, {{14, 5}, {19, 5}, {19, 10}});
      polyline(p, {{19, 5}, {11, 13}});
      break;
    case PosGlyph::copy:
      p.drawRoundedRect(QRectF(8.5, 8, 11, 13), 2, 2);
      // Only the top and left edges of the rear sheet are drawn, as the front sheet hides the
      // rest.
      polyline(p, {{5, 16.5}, {5, 4.5}, {15, 4.5}});
      break;
    case PosGlyph::adminPanel: {
      QPainterPath shield;
      shield.moveTo(12, 3);
      shield.lineTo(19, 6);
      shield.lineTo(19, 11);
      // The right side curves down to the tip at (12, 21), and the next curve mirrors it about x =
      // 12.
      shield.cubicTo(19, 15.5, 16, 19.5, 12, 21);
      shield.cubicTo(8, 19.5, 5, 15.5, 5, 11);
      shield.lineTo(5, 6);
      shield.closeSubpath();
      p.drawPath(shield);
      p.drawEllipse(QPointF(12, 10), 2.2, 2.2);
      QPainterPath shoulders;
      shoulders.moveTo(8.3, 16.5);
      shoulders.cubicTo(9.5, 14, 14.5, 14, 15.7, 16.5);
      p.drawPath(shoulders);
      break;
    }
    case PosGlyph::privacy: {
      QPainterPath shield;
      shield.moveTo(12, 3);
      shield.lineTo(19, 6);
      shield.lineTo(19, 11);
      shield.cubicTo(19, 15.5, 16, 19.5, 12, 21);
      shield.cubicTo(8, 19.5, 5, 15.5, 5, 11);
      shield.lineTo(5, 6);
      shield.closeSubpath();
      p.drawPath(shield);
      polyline(p, {{9, 12}, {11.2, 14.2}, {15.2, 9.8}});
      break;
    }
    case PosGlyph::lock:
      p.drawRoundedRect(QRectF(5.5, 10.5, 13, 10), 2, 2);
      // The legs end at y = 7.5, the middle of the arc's box (4 + 7 / 2), so the half circle meets
      // them at x = 8.5 and 15.5.
      polyline(p, {{8.5, 10.5}, {8.5, 7.5}});
      polyline(p, {{15.5, 10.5}, {15.5, 7.5}});
      p.drawArc(QRectF(8.5, 4, 7, 7), 0, 180 * 16);
      break;
    case PosGlyph::cart:
      // A single stroke: handle, down the front of the basket, along its base, up the far side and
      // back along the rim.
      polyline(p, {{2.5, 4}, {5.5, 4}, {8, 15.5}, {18.5, 15.5}, {20.5, 7.5}, {6.5, 7.5}});
      p.drawEllipse(QPointF(9, 19.5), 1.5, 1.5);
      p.drawEllipse(QPointF(17.5, 19.5), 1.5, 1.5);
      break;
    case PosGlyph::search:
      p.drawEllipse(QPointF(10.5, 10.5), 6, 6);
      // The handle starts about 6.4 from the lens centre, just outside the radius of 6, so no line
      // shows within the lens.
      polyline(p, {{15, 15}, {20.5, 20.5}});
      break;
    case PosGlyph::scanner:
      polyline(p, {{3, 8}, {3, 4}, {7, 4}});
      polyline(p, {{17, 4}, {21, 4}, {21, 8}});
      polyline(p, {{21, 16}, {21, 20}, {17, 20}});
      polyline(p, {{7, 20}, {3, 20}, {3, 16}});
      // The bars are unevenly spaced, like those of a barcode.
      for (double x : {7.0, 10.0, 12.5, 16.0}) polyline(p, {{x, 8}, {x, 16}});
      break;
    case PosGlyph::download:
      polyline(p, {{12, 3.5}, {12, 15}});
      polyline(p, {{7.5, 10.5}, {12, 15}, {16.5, 10.5}});
      polyline(p, {{4.5, 19.5}, {19.5, 19.5}});
      break;
    case PosGlyph::storefront:
      storefrontShape(p, true, color);
      break;
    case PosGlyph::storefrontOutline:
      storefrontShape(p, false, color);
      break;
    case PosGlyph::flask: {
      polyline(p, {{8.5, 3}, {15.5, 3}});
      QPainterPath body;
      // The outline stays open at the top, where the wider rim line at y = 3 covers the neck.
      body.moveTo(10, 3);
      body.lineTo(10, 9);
      body.lineTo(4.6, 18.6);
      body.quadTo(3.8, 21, 6.5, 21);
      body.lineTo(17.5, 21);
      body.quadTo(20.2, 21, 19.4, 18.6);
      body.lineTo(14, 9);
      body.lineTo(14, 3);
      p.drawPath(body);
      // The liquid level; the sloping walls are about 6.6 and 17.4 at this height, so the line
      // ends just inside them.
      polyline(p, {{7, 15}, {17, 15}});
      break;
    }
    case PosGlyph::save:
      p.drawRoundedRect(QRectF(4, 4, 16, 16), 2, 2);
      p.drawRect(QRectF(8, 4, 7, 5));
      p.drawEllipse(QPointF(12, 14.5), 2.5, 2.5);
      break;
    case PosGlyph::arrowUpward:
      polyline(p, {{12, 20}, {12, 4.5}});
      polyline(p, {{5.5, 11}, {12, 4.5}, {18.5, 11}});
      break;
    case PosGlyph::arrowDownward:
      polyline(p, {{12, 4}, {12, 19.5}});
      polyline(p, {{5.5, 13}, {12, 19.5}, {18.5, 13}});
      break;
    case PosGlyph::arrowForward:
      polyline(p, {{4, 12}, {19.5, 12}});
      polyline(p, {{13, 5.5}, {19.5, 12}, {13, 18.5}});
      break;
    case PosGlyph::bin:
      polyline(p, {{4, 6.5}, {20, 6.5}});
      polyline(p, {{9, 6.5}, {9.5, 3.5}, {14.5, 3.5}, {15, 6.5}});
      polyline(p, {{6, 6.5}, {7, 20.5}, {17, 20.5}, {18, 6.5}});
      polyline(p, {{10, 10}, {10, 17}});
      polyline(p, {{14, 10}, {14, 17}});
      break;
    case PosGlyph::sparkle:
      // Filled without a stroke, because a 2-unit round pen would blunt the points.
      p.fillPath(sparklePath(QPointF(10, 13), 8), color);
      p.fillPath(sparklePath(QPointF(18.5, 5.5), 3.5), color);
      break;
    case PosGlyph::schedule:
      p.drawEllipse(QPointF(12, 12), 9, 9);
      // Both clock hands are one stroke that bends at the centre.
      polyline(p, {{12, 7}, {12, 12}, {16, 14}});
      break;
    case PosGlyph::sortByAlpha:
      polyline(p, {{3, 15}, {6.5, 5}, {10, 15}});
      polyline(p, {{4.3, 11.5}, {8.7, 11.5}});
      polyline(p, {{13, 5}, {20, 5}, {13, 15}, {20, 15}});
      polyline(p, {{7, 19.5}, {17, 19.5}});
      break;
    case PosGlyph::payments:
      p.drawRoundedRect(QRectF(2.5, 6, 19, 12), 2, 2);
      p.drawEllipse(QPointF(12, 12), 2.6, 2.6);
      polyline(p, {{6, 9.5}, {6, 14.5}});
      polyline(p, {{18, 9.5}, {18, 14.5}});
      break;
    case PosGlyph::sell: {
      QPainterPath tag;
      tag.moveTo(3, 12);
      tag.lineTo(11, 4);
      tag.lineTo(20, 4);
      tag.lineTo(20, 13);
      tag.lineTo(12, 21);
      tag.closeSubpath();
      p.drawPath(tag);
      p.drawEllipse(QPointF(16, 8), 1.5, 1.5);
      break;
    }
    case PosGlyph::inventory:
      p.drawRect(QRectF(4, 9, 16, 11));
      // The first point is repeated to close the lid, whose lower edge is also the top of the box
      // at y = 9.
      polyline(p, {{3, 5}, {21, 5}, {21, 9}, {3, 9}, {3, 5}});
      polyline(p, {{10, 13}, {14, 13}});
      break;
    case PosGlyph::ruler:
      p.drawRoundedRect(QRectF(2.5, 8, 19, 8), 1.5, 1.5);
      // Every second tick is longer, 5 units instead of 3. The exact comparison works because x
      // holds these same literals.
      for (double x : {6.5, 10.5, 14.5, 18.5}) polyline(p, {{x, 8}, {x, x == 10.5 || x == 18.5 ? 13.0 : 11.0}});
      break;
  }
}

}  // namespace

void paintGlyph(QPainter& painter, PosGlyph glyph, const QRectF& box, const QColor& color) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  // Move first, then scale: the other way round, the box's offset would be scaled as well.
  painter.translate(box.topLeft());
  // The pen scales along with the shapes: a 48 × 48 box doubles everything, so the 2-unit line
  // becomes 4 wide. A box that is not square stretches the glyph.
  painter.scale(box.width() / 24.0, box.height() / 24.0);
  QPen pen(color, 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
  painter.setPen(pen);
  painter.setBrush(Qt::NoBrush);
  drawGlyph(painter, glyph, color);
  painter.restore();
}

QPixmap glyphPixmap(PosGlyph glyph, const QColor& color, int size, qreal devicePixelRatio) {
  QPixmap pixmap(QSize(size, size) * devicePixelRatio);
  // Must come before the painter is opened, so that it works in logical units: size 24 at ratio 2
  // has 48 × 48 pixels but is still drawn as 0 to 24.
  pixmap.setDevicePixelRatio(devicePixelRatio);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  paintGlyph(painter, glyph, QRectF(0, 0, size, size), color);
  return pixmap;
}

QIcon glyphIcon(PosGlyph glyph, const QColor& color, int size) {
  QIcon icon;
  icon.addPixmap(glyphPixmap(glyph, color, size), QIcon::Normal);
  // The disabled state has its own fixed grey, whatever colour was asked for, so Qt need not
  // derive a disabled look from the normal pixmap.
  icon.addPixmap(glyphPixmap(glyph, QColor::fromRgba(0xFF536174), size), QIcon::Disabled);
  return icon;
}

}  // namespace tamberlo
