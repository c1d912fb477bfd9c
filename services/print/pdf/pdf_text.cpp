/*
 * Places a laid-out text in a box and optionally strikes it through. offsetIn works out the shift
 * across the box and drawAt paints at a point; draw and drawFitted both rely on the two,
 * drawFitted under a scaled painter.
 */
#include "services/print/pdf/pdf_text.hpp"

#include <QPainter>
#include <algorithm>

namespace tamberlo {
namespace {

int pdfTextWeight(const PdfTextStyle& style) { return style.bold ? 700 : 400; }

}  // namespace

// Centred text with a maxWidth counts as that wide, so a box of the same width shifts it by 0 and
// it is not centred twice. placedWidth_ reads text_, so text_ must stay declared before it.
PdfText::PdfText(std::string_view text, const PdfTextStyle& style, std::optional<double> maxWidth,
                 std::optional<int> maxLines, PdfAlign align)
    : text_(text, style.size, pdfTextWeight(style), style.lineHeight, maxWidth, maxLines, align == PdfAlign::center),
      color_(style.color),
      align_(align),
      placedWidth_(align == PdfAlign::center && maxWidth ? *maxWidth : text_.width()) {}

double PdfText::offsetIn(double boxWidth, double drawnWidth) const {
  switch (align_) {
    case PdfAlign::left:
      return 0;
    case PdfAlign::center:
      return (boxWidth - drawnWidth) / 2;
    case PdfAlign::right:
      return boxWidth - drawnWidth;
  }
  return 0;
}

void PdfText::drawAt(QPainter& painter, QPointF topLeft, bool struck) const {
  painter.save();
  painter.setPen(color_);
  text_.draw(painter, topLeft);
  if (struck) {
    // Centred text sits inside its wrap width.
    const double start = topLeft.x() + (placedWidth_ - width()) * (align_ == PdfAlign::center ? 0.5 : 0);
    const double y = topLeft.y() + height() * 0.52;
    painter.setPen(QPen(color_, std::max(0.3, height() / std::max(1, lineCount()) * 0.06)));
    painter.drawLine(QPointF(start, y), QPointF(start + width(), y));
  }
  painter.restore();
}

void PdfText::draw(QPainter& painter, double left, double top, double boxWidth, bool struck) const {
  drawAt(painter, QPointF(left + offsetIn(boxWidth, placedWidth_), top), struck);
}

void PdfText::drawFitted(QPainter& painter, const QRectF& box, bool struck) const {
  if (placedWidth_ <= 0 || height() <= 0) return;
  // Text 200 by 20 in a box 100 by 15 gets min(1, 0.5, 0.75) = 0.5. The return above keeps both
  // divisions off zero.
  const double scale = std::min({1.0, box.width() / placedWidth_, box.height() / height()});
  painter.save();
  painter.translate(box.left() + offsetIn(box.width(), placedWidth_ * scale),
                    box.top() + (box.height() - height() * scale) / 2);
  painter.scale(scale, scale);
  drawAt(painter, QPointF(0, 0), struck);
  painter.restore();
}

}  // namespace tamberlo
