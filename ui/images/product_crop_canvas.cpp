/*
 * Shows a picture with a crop frame over it and turns mouse drags into new crop fractions. A press
 * records the starting state, each move recomputes the crop from that state, and release ends the
 * drag. Screen rectangles are derived on demand from the image, the widget size and the crop, so
 * resizing needs no bookkeeping.
 */
#include "ui/images/product_crop_canvas.hpp"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include "ui/images/crop_frame_geometry.hpp"
#include "ui/theme/pos_colors.hpp"

namespace tamberlo {

ProductCropCanvas::ProductCropCanvas(QWidget* parent) : QWidget(parent) {
  setObjectName("product_crop_canvas");
  setMouseTracking(false);
}

void ProductCropCanvas::setImage(const QImage& image) {
  image_ = image;
  update();
}

void ProductCropCanvas::setCrop(const CropRect& crop) {
  crop_ = crop;
  update();
}

QRectF ProductCropCanvas::imageRect() const { return CropFrameGeometry::containRect(image_.size(), rect()); }

QRectF ProductCropCanvas::frameRect() const { return CropFrameGeometry::frameOnScreen(imageRect(), crop_); }

void ProductCropCanvas::mousePressEvent(QMouseEvent* event) {
  const QPointF at = event->position();
  handle_ = CropFrameGeometry::handleAt(frameRect(), at);
  dragStart_ = at;
  // Moves are measured against this snapshot, not the previous event, so rounding does not build
  // up and a frame stopped at an edge follows again once the pointer comes back.
  cropAtStart_ = crop_;
  rectAtStart_ = imageRect();
}

void ProductCropCanvas::mouseMoveEvent(QMouseEvent* event) {
  if (!handle_ || locked_) return;
  crop_ = CropFrameGeometry::dragUpdate(*handle_, cropAtStart_, rectAtStart_, event->position() - dragStart_);
  update();
  // Only drags report a change; setCrop repaints without calling back.
  if (onChanged_) onChanged_(crop_);
}

void ProductCropCanvas::mouseReleaseEvent(QMouseEvent*) { handle_.reset(); }

void ProductCropCanvas::paintEvent(QPaintEvent*) {
  if (image_.isNull()) return;
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  const QRectF picture = imageRect();
  const QRectF frame = frameRect();
  p.drawImage(picture, image_);
  // Everything outside the frame darkened.
  QPainterPath shade;
  // With the odd-even rule the frame, lying inside the outer rectangle, counts twice and stays a
  // clear hole in the shade.
  shade.setFillRule(Qt::OddEvenFill);
  shade.addRect(rect());
  shade.addRect(frame);
  p.fillPath(shade, QColor(0, 0, 0, qRound(255 * 0.6)));
  p.setPen(QPen(Qt::white, 2));
  p.drawRect(frame);
  p.setPen(QPen(QColor(255, 255, 255, qRound(255 * 0.4)), 1));
  for (double t : {1.0 / 3, 2.0 / 3}) {
    const double x = frame.left() + frame.width() * t;
    const double y = frame.top() + frame.height() * t;
    p.drawLine(QPointF(x, frame.top()), QPointF(x, frame.bottom()));
    p.drawLine(QPointF(frame.left(), y), QPointF(frame.right(), y));
  }
  p.setPen(QPen(pos_colors::color(pos_colors::kBrand), 2));
  p.setBrush(Qt::white);
  for (const QPointF& corner : {frame.topLeft(), frame.topRight(), frame.bottomRight(), frame.bottomLeft()}) {
    p.drawEllipse(corner, 8, 8);
  }
}

}  // namespace tamberlo
