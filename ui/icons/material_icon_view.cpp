/*
 * Paints one icon-font glyph in a fixed square; a new icon or colour is stored and appears with
 * the repaint that update() schedules.
 */
#include "ui/icons/material_icon_view.hpp"

#include <QPainter>

namespace tamberlo {

MaterialIconView::MaterialIconView(MaterialIcon icon, const QColor& color, int size, QWidget* parent)
    : QWidget(parent), icon_(icon), color_(color), size_(size) {
  setFixedSize(size, size);
  // Keeps Qt from filling a background behind the glyph.
  setAttribute(Qt::WA_TranslucentBackground);
}

void MaterialIconView::setIcon(MaterialIcon icon) {
  icon_ = icon;
  update();
}

void MaterialIconView::setColor(const QColor& color) {
  color_ = color;
  update();
}

void MaterialIconView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  paintMaterialIcon(painter, icon_, QRectF(rect()), color_);
}

}  // namespace tamberlo
