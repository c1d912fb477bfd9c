#pragma once

#include <QPointF>
#include <QRectF>

namespace tamberlo {

// Points on a 24-unit grid, mapped into the box: the till's icons are drawn
// on it.
struct TillIconGrid {
  QRectF box;
  QPointF p(double x, double y) const { return {box.left() + x * box.width() / 24, box.top() + y * box.height() / 24}; }
  QRectF r(double x, double y, double w, double h) const { return QRectF(p(x, y), p(x + w, y + h)); }
};

}  // namespace tamberlo
