/*
 * Pure geometry for a crop frame held as fractions of the image, 0 to 1 on both axes, which keeps
 * it independent of the display size. containRect places the image, frameOnScreen maps the
 * fractions into it, handleAt picks what a press grabs, and dragUpdate turns pointer movement back
 * into fractions.
 */
#include "ui/images/crop_frame_geometry.hpp"

#include <QLineF>
#include <algorithm>
#include <array>

namespace tamberlo {

// A 400 × 300 image gives a side of 300, so the frame is 0.75 wide and 1 high: left 0.125, top 0,
// right 0.875, bottom 1. Sizes of zero or less fall back to the full frame, avoiding a division by
// zero.
CropRect CropFrameGeometry::square(int width, int height) {
  if (width <= 0 || height <= 0) return full();
  const double side = std::min(width, height);
  const double fw = side / width;
  const double fh = side / height;
  const double left = (1 - fw) / 2;
  const double top = (1 - fh) / 2;
  return {left, top, left + fw, top + fh};
}

QRectF CropFrameGeometry::containRect(const QSizeF& image, const QRectF& canvas) {
  if (image.isEmpty() || canvas.isEmpty()) return {};
  const QSizeF fitted = image.scaled(canvas.size(), Qt::KeepAspectRatio);
  return QRectF(canvas.center() - QPointF(fitted.width() / 2, fitted.height() / 2), fitted);
}

QRectF CropFrameGeometry::frameOnScreen(const QRectF& r, const CropRect& c) {
  return QRectF(QPointF(r.left() + c.left * r.width(), r.top() + c.top * r.height()),
                QPointF(r.left() + c.right * r.width(), r.top() + c.bottom * r.height()));
}

std::optional<int> CropFrameGeometry::handleAt(const QRectF& frame, const QPointF& pointer) {
  const std::array<QPointF, 4> corners = {frame.topLeft(), frame.topRight(), frame.bottomRight(), frame.bottomLeft()};
  std::optional<int> best;
  // Starting at the reach makes it the limit: only a corner strictly nearer counts, and the
  // nearest wins, even over a move inside the frame.
  double bestDistance = kHandleReach;
  for (int i = 0; i < 4; ++i) {
    const double d = QLineF(corners[static_cast<size_t>(i)], pointer).length();
    if (d < bestDistance) {
      best = i;
      bestDistance = d;
    }
  }
  if (best) return best;
  const bool inside = pointer.x() >= frame.left() && pointer.x() < frame.right() && pointer.y() >= frame.top() &&
                      pointer.y() < frame.bottom();
  if (inside) return kMove;
  return std::nullopt;
}

CropRect CropFrameGeometry::dragUpdate(int handle, const CropRect& s, const QRectF& rect, const QPointF& delta) {
  if (rect.isEmpty()) return s;
  const double dx = delta.x() / rect.width();
  const double dy = delta.y() / rect.height();
  if (handle == kMove) {
    const double w = s.width();
    const double h = s.height();
    const double left = std::clamp(s.left + dx, 0.0, 1 - w);
    const double top = std::clamp(s.top + dy, 0.0, 1 - h);
    return {left, top, left + w, top + h};
  }
  // On a 480-wide image the minimum is 0.1. Capping it at the starting size lets an already
  // smaller frame stay as it is and keeps the clamp bounds in order.
  const double minW = std::min(s.width(), kMinFrame / rect.width());
  const double minH = std::min(s.height(), kMinFrame / rect.height());
  CropRect out = s;
  if (handle == 0 || handle == 3) out.left = std::clamp(s.left + dx, 0.0, s.right - minW);
  if (handle == 1 || handle == 2) out.right = std::clamp(s.right + dx, s.left + minW, 1.0);
  if (handle == 0 || handle == 1) out.top = std::clamp(s.top + dy, 0.0, s.bottom - minH);
  if (handle == 2 || handle == 3) out.bottom = std::clamp(s.bottom + dy, s.top + minH, 1.0);
  return out;
}

}  // namespace tamberlo
