#pragma once

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <optional>

#include "services/media/crop_rect.hpp"

namespace tamberlo {

// The crop page's frame rules: where the image and frame sit on the canvas,
// which handle a drag takes and how the frame follows it.
class CropFrameGeometry {
 public:
  // Corners 0 top-left, 1 top-right, 2 bottom-right, 3 bottom-left; 4 moves.
  static constexpr int kMove = 4;
  static constexpr double kHandleReach = 30;
  static constexpr double kMinFrame = 48;

  // The centred square of the image's shorter side.
  static CropRect square(int width, int height);
  static CropRect full() { return {0, 0, 1, 1}; }

  // The image scaled to fit inside the canvas without cropping, centred.
  static QRectF containRect(const QSizeF& image, const QRectF& canvas);
  static QRectF frameOnScreen(const QRectF& imageRect, const CropRect& crop);
  static std::optional<int> handleAt(const QRectF& frame, const QPointF& pointer);
  // The crop after the pointer moved by `delta` since the drag began.
  static CropRect dragUpdate(int handle, const CropRect& atStart, const QRectF& imageRect, const QPointF& delta);
};

}  // namespace tamberlo
