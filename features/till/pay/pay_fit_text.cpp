/*
 * Paints one line of text, looking at each paint for the largest font size, from the set one
 * downwards, at which the text fits the width. The size hints use the set size, so shrinking the
 * text does not change the height asked for.
 */
#include "features/till/pay/pay_fit_text.hpp"

#include <QPainter>

#include "ui/theme/pos_text_style.hpp"

namespace tamberlo {

PayFitText::PayFitText(int pixelSize, int weight, QColor color, Qt::Alignment alignment, QWidget* parent)
    : QWidget(parent), pixelSize_(pixelSize), weight_(weight), color_(color), alignment_(alignment) {
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void PayFitText::setText(const QString& text) {
  if (text == text_) return;
  text_ = text;
  update();
}

void PayFitText::setPixelSize(int pixelSize) {
  if (pixelSize == pixelSize_) return;
  pixelSize_ = pixelSize;
  // The height hint depends on the pixel size, so the layout has to ask again.
  updateGeometry();
  update();
}

void PayFitText::setColor(const QColor& color) {
  color_ = color;
  update();
}

QSize PayFitText::sizeHint() const {
  const QFontMetrics metrics(PosTextStyle{.pixelSize = pixelSize_, .weight = weight_}.font());
  return QSize(metrics.horizontalAdvance(text_) + 4, metrics.height());
}

// The small width lets a layout squeeze the widget below its text's width; paintEvent then shrinks
// the text.
QSize PayFitText::minimumSizeHint() const { return QSize(20, sizeHint().height()); }

void PayFitText::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::TextAntialiasing);
  QFont font = PosTextStyle{.pixelSize = pixelSize_, .weight = weight_}.font();
  // The last size tried is 9, which stays even if the text is still too wide.
  for (int px = pixelSize_; px > 8; --px) {
    font.setPixelSize(px);
    if (QFontMetrics(font).horizontalAdvance(text_) <= width()) break;
  }
  painter.setFont(font);
  painter.setPen(color_);
  painter.drawText(rect(), int(alignment_ | Qt::AlignVCenter), text_);
}

}  // namespace tamberlo
