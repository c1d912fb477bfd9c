/*
 * Keeps the grid and the tag's outline in a pixmap and copies it to the screen on each paint.
 * setScale() and resizing only make the pixmap out of date; the next paint event compares scale
 * and size and draws it again.
 */
#include "features/admin/price_tags/price_tag_grid.hpp"

#include <QPainter>

namespace tamberlo {
namespace {

constexpr QRgb kGridOutline = 0xFF9E9E9E;

}  // namespace

PriceTagGrid::PriceTagGrid(double scale, QWidget* parent) : QWidget(parent), scale_(scale) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setAttribute(Qt::WA_NoSystemBackground);
}

void PriceTagGrid::setScale(double scale) {
  if (scale == scale_) return;
  scale_ = scale;
  update();
}

void PriceTagGrid::paintEvent(QPaintEvent*) {
  const qreal ratio = devicePixelRatioF();
  if (lines_.isNull() || linesScale_ != scale_ || lines_.deviceIndependentSize() != QSizeF(size())) {
    // The pixmap is sized in device pixels to stay sharp on dense screens, and is at least 1 x 1
    // so that a painter can open on an empty widget.
    lines_ = QPixmap((QSizeF(size()) * ratio).toSize().expandedTo(QSize(1, 1)));
    lines_.setDevicePixelRatio(ratio);
    lines_.fill(Qt::transparent);
    QPainter painter(&lines_);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor ink(Qt::black);
    ink.setAlphaF(0.08);
    painter.setPen(QPen(ink, 0.5));
    // At 8 px per mm the lines are 40 px apart. A step of zero would never advance x or y, so both
    // loops check it.
    const double step = kStepMm * scale_;
    // A line on the far edge too, when the size is a whole number of steps.
    for (double x = 0; step > 0 && x <= width() + 0.01; x += step) {
      painter.drawLine(QPointF(x, 0), QPointF(x, height()));
    }
    for (double y = 0; step > 0 && y <= height() + 0.01; y += step) {
      painter.drawLine(QPointF(0, y), QPointF(width(), y));
    }
    painter.setPen(QPen(QColor::fromRgba(kGridOutline), 0));
    painter.drawRect(QRectF(0, 0, width() - 1, height() - 1));
    linesScale_ = scale_;
    ++renders_;
  }
  QPainter(this).drawPixmap(0, 0, lines_);
}

}  // namespace tamberlo
