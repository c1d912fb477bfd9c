/*
 * Draws the customer display's pictograms from plain shapes whose coordinates are fractions of the
 * side s, so they scale to any size. paintDisplayGlyph() saves the painter, sets a solid brush
 * without a pen and hands over to the function for the glyph, which relies on that setup.
 * Functions that also stroke lines get the colour as well, since they need it for a pen.
 * DisplayGlyphView wraps one glyph in a fixed-size widget and draws it the same way.
 */
#include "features/customer_display/display_glyphs.hpp"

#include <QPainter>
#include <QPainterPath>

namespace tamberlo {
namespace {

// The shoulders are one curve whose control points lie at 0.5 but which peaks at about 0.605. At s
// = 100 the head ends at 46 and the body starts near 60, which leaves the gap for the neck.
void paintPerson(QPainter& p, double s) {
  p.drawEllipse(QRectF(s * 0.32, s * 0.1, s * 0.36, s * 0.36));
  QPainterPath body;
  body.moveTo(s * 0.12, s * 0.92);
  body.cubicTo(s * 0.12, s * 0.5, s * 0.88, s * 0.5, s * 0.88, s * 0.92);
  body.closeSubpath();
  p.drawPath(body);
}

// Runs from the bottom tip up the left side to the notch and back down the right. The right half
// mirrors the left at x = 0.5 (0.28 and 0.72, 0.05 and 0.95), so points must be changed in pairs.
void paintHeart(QPainter& p, double s) {
  QPainterPath heart;
  heart.moveTo(s * 0.5, s * 0.88);
  heart.cubicTo(s * 0.05, s * 0.58, s * 0.02, s * 0.2, s * 0.28, s * 0.14);
  heart.cubicTo(s * 0.4, s * 0.12, s * 0.48, s * 0.2, s * 0.5, s * 0.28);
  heart.cubicTo(s * 0.52, s * 0.2, s * 0.6, s * 0.12, s * 0.72, s * 0.14);
  heart.cubicTo(s * 0.98, s * 0.2, s * 0.95, s * 0.58, s * 0.5, s * 0.88);
  p.drawPath(heart);
}

// Suggests a QR code on a grid of ten units: three corner squares and five dots, with no data in
// them. At s = 50 a unit is 5, so the corner squares are 15 wide and start at 5 or 30.
void paintQr(QPainter& p, double s) {
  const double u = s / 10;
  for (auto [x, y] : {std::pair{1.0, 1.0}, {6.0, 1.0}, {1.0, 6.0}}) p.drawRect(QRectF(x * u, y * u, u * 3, u * 3));
  for (auto [x, y] : {std::pair{5.0, 5.0}, {6.5, 6.5}, {8.0, 5.0}, {5.0, 8.0}, {8.0, 8.0}}) {
    p.drawRect(QRectF(x * u, y * u, u * 1.2, u * 1.2));
  }
}

void paintCalculator(QPainter& p, double s, const QColor& color) {
  p.setPen(QPen(color, s * 0.07));
  p.setBrush(Qt::NoBrush);
  p.drawRoundedRect(QRectF(s * 0.22, s * 0.08, s * 0.56, s * 0.84), s * 0.06, s * 0.06);
  // Back from outline to solid fill for the display and the keys.
  p.setPen(Qt::NoPen);
  p.setBrush(color);
  p.drawRect(QRectF(s * 0.32, s * 0.18, s * 0.36, s * 0.14));
  for (int row = 0; row < 3; ++row) {
    for (int col = 0; col < 3; ++col) {
      p.drawEllipse(QRectF(s * (0.31 + col * 0.13), s * (0.44 + row * 0.14), s * 0.08, s * 0.08));
    }
  }
}

void paintChat(QPainter& p, double s) {
  QPainterPath bubble;
  bubble.addRoundedRect(QRectF(s * 0.08, s * 0.12, s * 0.84, s * 0.6), s * 0.2, s * 0.2);
  QPainterPath tail;
  tail.moveTo(s * 0.3, s * 0.66);
  tail.lineTo(s * 0.24, s * 0.9);
  tail.lineTo(s * 0.5, s * 0.68);
  // The tail starts inside the bubble. Uniting them gives one outline; as two parts of one path,
  // their overlap would be left empty by the odd-even fill.
  p.drawPath(bubble.united(tail));
}

void paintService(QPainter& p, double s, const QColor& color) {
  p.setPen(Qt::NoPen);
  // Filled with the brush set by paintDisplayGlyph(), so it must come before the brush is switched
  // off for the outlined handle.
  p.drawRoundedRect(QRectF(s * 0.12, s * 0.3, s * 0.76, s * 0.56), s * 0.06, s * 0.06);
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(color, s * 0.07));
  p.drawRoundedRect(QRectF(s * 0.36, s * 0.14, s * 0.28, s * 0.2), s * 0.04, s * 0.04);
}

void paintBank(QPainter& p, double s) {
  QPainterPath roof;
  roof.moveTo(s * 0.5, s * 0.08);
  roof.lineTo(s * 0.92, s * 0.32);
  roof.lineTo(s * 0.08, s * 0.32);
  roof.closeSubpath();
  p.drawPath(roof);
  // Columns start at 0.17, 0.36, 0.55 and 0.74, each 0.1 wide, which keeps them under the roof's
  // span of 0.08 to 0.92.
  for (int i = 0; i < 4; ++i) p.drawRect(QRectF(s * (0.17 + i * 0.19), s * 0.38, s * 0.1, s * 0.38));
  p.drawRect(QRectF(s * 0.08, s * 0.8, s * 0.84, s * 0.1));
}

}  // namespace

DisplayGlyphView::DisplayGlyphView(DisplayGlyph glyph, const QColor& color, int size, QWidget* parent)
    : QWidget(parent), glyph_(glyph), color_(color), size_(size) {
  setFixedSize(size, size);
  setAttribute(Qt::WA_TranslucentBackground);
}

void DisplayGlyphView::setColor(const QColor& color) {
  color_ = color;
  update();
}

void DisplayGlyphView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  paintDisplayGlyph(p, glyph_, size_, color_);
}

void paintDisplayGlyph(QPainter& p, DisplayGlyph glyph, double s, const QColor& color) {
  // The glyph functions change pen and brush freely; the saved state keeps that and the
  // antialiasing from reaching what the caller paints next.
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(color);
  switch (glyph) {
    case DisplayGlyph::person:
      paintPerson(p, s);
      break;
    case DisplayGlyph::heart:
      paintHeart(p, s);
      break;
    case DisplayGlyph::qrCode:
      paintQr(p, s);
      break;
    case DisplayGlyph::calculator:
      paintCalculator(p, s, color);
      break;
    case DisplayGlyph::chatBubble:
      paintChat(p, s);
      break;
    case DisplayGlyph::service:
      paintService(p, s, color);
      break;
    case DisplayGlyph::bank:
      paintBank(p, s);
      break;
  }
  p.restore();
}

}  // namespace tamberlo
