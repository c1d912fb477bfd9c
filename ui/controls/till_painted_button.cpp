/*
 * Measures and paints a button in one of several looks at a given scale. All sizes are reckoned
 * unscaled: the size hints multiply by scale_ at the end, while paintEvent() scales the painter
 * and divides the widget's size by the same factor. Painting runs from the look's fill through
 * border, press shade and focus ring to the icon and label on top, so the order of those steps
 * decides what covers what.
 */
#include "ui/controls/till_painted_button.hpp"

#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>
#include <cmath>

#include "ui/icons/material_icons.hpp"
#include "ui/theme/pos_colors.hpp"
#include "ui/theme/pos_fonts.hpp"
#include "ui/theme/pos_theme.hpp"

namespace tamberlo {

TillPaintedButton::TillPaintedButton(std::string icon, const QString& label, Style style, QWidget* parent)
    : QAbstractButton(parent), icon_(std::move(icon)), style_(style) {
  setText(label);
  setCursor(Qt::PointingHandCursor);
  setFont(posFont(style_.fontSize, style_.bold ? 700 : 400));
}

void TillPaintedButton::setIconName(std::string icon) {
  if (icon == icon_) return;
  icon_ = std::move(icon);
  update();
}

void TillPaintedButton::setLabel(const QString& label) {
  if (label == text()) return;
  setText(label);
  updateGeometry();
}

void TillPaintedButton::setLook(Look look) {
  if (look == style_.look) return;
  style_.look = look;
  update();
}

// The scale must be above zero, since paintEvent() divides by it.
void TillPaintedButton::setScale(double scale) {
  if (scale == scale_) return;
  scale_ = scale;
  updateGeometry();
  update();
}

QSize TillPaintedButton::minimumSizeHint() const {
  // Rounded up so the side does not fall below the scaled 44: at 0.9, 39.6 becomes 40.
  const int side = int(std::ceil(44 * scale_));
  return {side, side};
}

QSize TillPaintedButton::sizeHint() const {
  const QFontMetrics metrics(font());
  const int textWidth = text().isEmpty() ? 0 : metrics.horizontalAdvance(text());
  const int icon = icon_.empty() ? 0 : style_.iconSize;
  QSize natural;
  if (style_.stacked) {
    natural = {std::max(44, std::max(icon, textWidth) + 16), std::max(44, icon + metrics.height() + 16)};
  } else {
    // The gap counts only between an icon and a label. An icon of 20 with a label 60 wide needs 20
    // + 6 + 60 + 24 = 110, which at scale 0.5 is a hint of 55.
    const int gap = icon && textWidth ? 6 : 0;
    natural = {std::max(44, icon + gap + textWidth + 24), std::max(44, std::max(icon, metrics.height()) + 12)};
  }
  return {int(std::ceil(natural.width() * scale_)), int(std::ceil(natural.height() * scale_))};
}

QColor TillPaintedButton::contentColor() const {
  // A colour given in the style wins over the one the look implies.
  if (style_.content) return *style_.content;
  switch (style_.look) {
    case Look::brandFill:
    case Look::translucent:
      return Qt::white;
    default:
      return pos_colors::color(pos_colors::kBrand);
  }
}

void TillPaintedButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // Set before anything is drawn, so it fades fill, border, icon and label alike.
  if (!isEnabled()) painter.setOpacity(0.25);
  painter.scale(scale_, scale_);
  // With the painter scaled, a widget 55 wide at scale 0.5 is drawn as a box 110 wide, so radius,
  // pen and font keep their unscaled values.
  const QRectF box = QRectF(0, 0, width() / scale_, height() / scale_).adjusted(0.5, 0.5, -0.5, -0.5);
  QPainterPath shape;
  shape.addRoundedRect(box, style_.radius, style_.radius);
  switch (style_.look) {
    case Look::brandFill:
      painter.fillPath(shape, PosTheme::buttonGradient(box));
      break;
    case Look::white:
    case Look::whiteOutline:
      painter.fillPath(shape, Qt::white);
      break;
    case Look::translucent:
      painter.fillPath(shape, QColor(255, 255, 255, 28));
      break;
    case Look::ghost:
      break;
  }
  // The style's border comes first; without one, only the whiteOutline and translucent looks get a
  // border.
  std::optional<QColor> border = style_.border;
  if (!border && style_.look == Look::whiteOutline) border = pos_colors::color(pos_colors::kLine);
  if (!border && style_.look == Look::translucent) border = Qt::white;
  if (border) {
    painter.setPen(QPen(*border, 1));
    painter.drawPath(shape);
  }
  if (isDown()) painter.fillPath(shape, QColor(0, 0, 0, 24));
  if (hasFocus()) {
    painter.setPen(QPen(pos_colors::color(pos_colors::kInk), 2));
    painter.drawPath(shape);
  }
  const QColor content = contentColor();
  const int icon = icon_.empty() ? 0 : style_.iconSize;
  const std::optional<MaterialIcon> glyph = MaterialIcon::find(icon_);
  const QFontMetrics metrics(font());
  painter.setFont(font());
  painter.setPen(content);
  const QRectF inner = box.adjusted(4, 4, -4, -4);
  if (style_.stacked) {
    // Room is kept for two lines at most, whatever maxLines says. With a line height of 18,
    // maxLines 2 and an icon of 24, the total is 24 + 4 + 36 = 64.
    const double textHeight = text().isEmpty() ? 0 : metrics.height() * std::min(style_.maxLines, 2);
    const double total = icon + (icon && textHeight ? 4 : 0) + textHeight;
    // Content taller than the button starts at its top rather than above it.
    double y = std::max(inner.top(), inner.center().y() - total / 2);
    if (icon) {
      if (glyph) paintMaterialIcon(painter, *glyph, QRectF(inner.center().x() - icon / 2.0, y, icon, icon), content);
      y += icon + 4;
    }
    if (!text().isEmpty()) {
      const QRectF textBox(inner.left(), y, inner.width(), textHeight);
      painter.drawText(textBox, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, text());
    }
    return;
  }
  // A label too long for the button counts only as the room beside the icon, so centring the pair
  // does not push the icon off the left edge.
  const double textWidth =
      text().isEmpty() ? 0 : std::min<double>(metrics.horizontalAdvance(text()), inner.width() - icon);
  const double gap = icon && textWidth ? 6 : 0;
  double x = inner.center().x() - (icon + gap + textWidth) / 2;
  if (icon) {
    if (glyph) paintMaterialIcon(painter, *glyph, QRectF(x, inner.center().y() - icon / 2.0, icon, icon), content);
    x += icon + gap;
  }
  if (!text().isEmpty()) {
    const QRectF textBox(x, inner.top(), std::max(0.0, inner.right() - x), inner.height());
    // The cast drops the fraction, so a width of 59.9 would become 59 and cut a label 60 wide that
    // in effect fits; the added pixel prevents that.
    painter.drawText(textBox, Qt::AlignVCenter | Qt::AlignLeft,
                     metrics.elidedText(text(), Qt::ElideRight, int(textBox.width()) + 1));
  }
}

}  // namespace tamberlo
