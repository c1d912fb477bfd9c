/*
 * Shows one picture fitted into the widget and lets the user zoom and drag it. The zoom is a
 * factor on the fitted size, from 1 to kMaxZoom, and the pan is the shift of the picture's centre
 * from the widget's centre; imageRect derives the drawn rectangle from both. Wheel, pinch, native
 * zoom and double click go through zoomAt and dragging through panBy, and both end in clampPan.
 * Without a picture the fallback label is drawn instead.
 */
#include "ui/images/zoomable_image_view.hpp"

#include <QGestureEvent>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPainter>
#include <QPinchGesture>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

#include "ui/images/till_product_thumb.hpp"

namespace tamberlo {
namespace {

constexpr double kWheelStepZoom = 1.2;
constexpr double kDoubleClickZoom = 2.5;

}  // namespace

ZoomableImageView::ZoomableImageView(QWidget* parent) : QWidget(parent) {
  grabGesture(Qt::PinchGesture);
  setAttribute(Qt::WA_AcceptTouchEvents);
}

void ZoomableImageView::setImage(const QImage& image) {
  pixmap_ = QPixmap::fromImage(image);
  // The old zoom and pan belong to the previous picture, so the new one starts fitted and centred.
  zoom_ = 1.0;
  pan_ = {};
  setCursor(Qt::OpenHandCursor);
  update();
}

void ZoomableImageView::showFallback(const QString& label) {
  pixmap_ = QPixmap();
  fallback_ = label;
  zoom_ = 1.0;
  pan_ = {};
  unsetCursor();
  update();
}

QRectF ZoomableImageView::fittedRect() const {
  if (pixmap_.isNull()) return {};
  // Small pictures are enlarged too: 400 × 200 in an 800 × 600 box becomes 800 × 400, placed at
  // (0, 100).
  const QSizeF fitted = pixmap_.deviceIndependentSize().scaled(QSizeF(size()), Qt::KeepAspectRatio);
  return QRectF(QPointF(width() - fitted.width(), height() - fitted.height()) / 2, fitted);
}

QRectF ZoomableImageView::imageRect() const {
  const QRectF fitted = fittedRect();
  if (fitted.isEmpty()) return {};
  // At zoom 2 and no pan, that picture covers 1600 × 800 from (-400, -100).
  const QSizeF shown = fitted.size() * zoom_;
  const QPointF centre = QRectF(rect()).center() + pan_;
  return QRectF(centre - QPointF(shown.width(), shown.height()) / 2, shown);
}

void ZoomableImageView::zoomAt(double zoom, QPointF anchor) {
  if (pixmap_.isNull()) return;
  zoom = std::clamp(zoom, 1.0, kMaxZoom);
  // The picture's point under the anchor, relative to its centre at zoom 1.
  const QPointF centre = QRectF(rect()).center();
  const QPointF point = (anchor - centre - pan_) / zoom_;
  zoom_ = zoom;
  // Solves for the pan that keeps the same point under the anchor. In an 800 × 600 box at zoom 1,
  // an anchor at (600, 300) is 200 right of the centre; zoom 2 puts that point 400 away, so the
  // pan becomes -200.
  pan_ = anchor - centre - point * zoom_;
  // Near an edge this may move the picture off the anchor, as leaving no gap comes first.
  clampPan();
  update();
}

void ZoomableImageView::panBy(QPointF delta) {
  pan_ += delta;
  clampPan();
  update();
}

// A picture smaller than the box stays centred; a larger one never leaves a
// gap at an edge it could cover.
void ZoomableImageView::clampPan() {
  const QSizeF shown = fittedRect().size() * zoom_;
  // 1600 shown in a box 800 wide leaves 400 of pan either way; a picture no wider than the box
  // leaves 0, which centres it.
  const double roomX = std::max(0.0, (shown.width() - width()) / 2);
  const double roomY = std::max(0.0, (shown.height() - height()) / 2);
  pan_ = QPointF(std::clamp(pan_.x(), -roomX, roomX), std::clamp(pan_.y(), -roomY, roomY));
}

bool ZoomableImageView::event(QEvent* event) {
  if (event->type() == QEvent::Gesture) {
    gesture(static_cast<QGestureEvent*>(event));
    return true;
  }
  if (event->type() == QEvent::NativeGesture) {
    auto* native = static_cast<QNativeGestureEvent*>(event);
    if (native->gestureType() == Qt::ZoomNativeGesture) {
      // The native value is a relative change: 0.1 enlarges by a tenth.
      zoomAt(zoom_ * (1.0 + native->value()), native->position());
      return true;
    }
  }
  return QWidget::event(event);
}

void ZoomableImageView::gesture(QGestureEvent* event) {
  auto* pinch = static_cast<QPinchGesture*>(event->gesture(Qt::PinchGesture));
  if (!pinch) return;
  if (pinch->changeFlags() & QPinchGesture::ScaleFactorChanged) {
    // The scale factor is the change since the last step, so it multiplies the current zoom.
    zoomAt(zoom_ * pinch->scaleFactor(), mapFromGlobal(pinch->centerPoint()));
  }
  event->accept(pinch);
}

void ZoomableImageView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  if (pixmap_.isNull()) {
    if (!fallback_.isEmpty()) paintProductImageFallback(painter, rect(), fallback_);
    return;
  }
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.setClipRect(rect());
  painter.drawPixmap(imageRect(), pixmap_, QRectF(QPointF(0, 0), pixmap_.size()));
}

void ZoomableImageView::wheelEvent(QWheelEvent* event) {
  // A wheel notch is 120 units. As the zoom uses a power, one notch up and one down cancel out
  // unless a limit was hit, and finer wheels get fractions of a step.
  const double steps = event->angleDelta().y() / 120.0;
  if (steps == 0 || pixmap_.isNull()) return QWidget::wheelEvent(event);
  zoomAt(zoom_ * std::pow(kWheelStepZoom, steps), event->position());
  event->accept();
}

void ZoomableImageView::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || pixmap_.isNull()) return QWidget::mousePressEvent(event);
  dragFrom_ = event->position();
  setCursor(Qt::ClosedHandCursor);
}

void ZoomableImageView::mouseMoveEvent(QMouseEvent* event) {
  if (!dragFrom_) return QWidget::mouseMoveEvent(event);
  panBy(event->position() - *dragFrom_);
  // Moves the start along, so the next event adds only its own distance.
  dragFrom_ = event->position();
}

void ZoomableImageView::mouseReleaseEvent(QMouseEvent* event) {
  if (!dragFrom_) return QWidget::mouseReleaseEvent(event);
  dragFrom_.reset();
  setCursor(Qt::OpenHandCursor);
}

void ZoomableImageView::mouseDoubleClickEvent(QMouseEvent* event) {
  if (pixmap_.isNull()) return QWidget::mouseDoubleClickEvent(event);
  // Any zoom above 1 goes back to 1, where clampPan also centres the picture.
  zoomAt(zoom_ > 1.0 ? 1.0 : kDoubleClickZoom, event->position());
}

// A new box size changes the room to pan, so the old pan may be out of range.
void ZoomableImageView::resizeEvent(QResizeEvent*) { clampPan(); }

}  // namespace tamberlo
