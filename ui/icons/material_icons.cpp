/*
 * Draws icon-font glyphs as text and wraps them as pixmaps and button icons. paintMaterialIcon()
 * does the drawing; materialIconPixmap() calls it on a transparent canvas, and materialIcon()
 * joins two such pixmaps.
 */
#include "ui/icons/material_icons.hpp"

#include <QPainter>

#include "ui/theme/pos_colors.hpp"

namespace tamberlo {

std::optional<MaterialIcon> MaterialIcon::find(std::string_view name) {
  const std::optional<char16_t> codepoint = materialIconCodepoint(name);
  // An unknown name is an ordinary result here, not a build error as with a name written in the
  // code.
  if (!codepoint) return std::nullopt;
  return MaterialIcon(*codepoint);
}

QFont materialIconsFont(int pixelSize) {
  QFont font(QString::fromUtf8(kMaterialIconsFamily.data(), static_cast<qsizetype>(kMaterialIconsFamily.size())));
  // Qt rejects pixel sizes of 0 or less, and a box side of 0.4 would round to 0.
  font.setPixelSize(std::max(1, pixelSize));
  // A glyph missing from the font draws nothing rather than a stray glyph of
  // another font.
  font.setStyleStrategy(QFont::NoFontMerging);
  return font;
}

void paintMaterialIcon(QPainter& painter, MaterialIcon icon, const QRectF& box, const QColor& color) {
  const double side = std::min(box.width(), box.height());
  if (side <= 0) return;
  painter.save();
  painter.setRenderHint(QPainter::TextAntialiasing);
  painter.setFont(materialIconsFont(qRound(side)));
  painter.setPen(color);
  // A box 40 wide and 24 high gives a side of 24 and a square that starts 8 from the left.
  const QRectF square(box.center().x() - side / 2, box.center().y() - side / 2, side, side);
  painter.drawText(square, Qt::AlignCenter, icon.text());
  painter.restore();
}

QPixmap materialIconPixmap(MaterialIcon icon, const QColor& color, int size, qreal devicePixelRatio) {
  // Size 24 at ratio 2 allocates 48 × 48 pixels; with the ratio set on the pixmap, drawing still
  // uses 0 to 24.
  QPixmap pixmap(QSize(size, size) * devicePixelRatio);
  pixmap.setDevicePixelRatio(devicePixelRatio);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  paintMaterialIcon(painter, icon, QRectF(0, 0, size, size), color);
  return pixmap;
}

QIcon materialIcon(MaterialIcon icon, const QColor& color, int size) {
  QIcon out;
  out.addPixmap(materialIconPixmap(icon, color, size), QIcon::Normal);
  out.addPixmap(materialIconPixmap(icon, pos_colors::color(pos_colors::kSlateDisabled), size), QIcon::Disabled);
  return out;
}

}  // namespace tamberlo
