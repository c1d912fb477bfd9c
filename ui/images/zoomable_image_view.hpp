#pragma once

#include <QImage>
#include <QPixmap>
#include <QPointF>
#include <QString>
#include <QWidget>
#include <optional>

class QGestureEvent;

namespace tamberlo {

// A picture fitted inside the box, which the user zooms (wheel, pinch,
// double click) and, once zoomed, pans by dragging. Without a picture it
// shows the product fallback with its label.
class ZoomableImageView : public QWidget {
  Q_OBJECT

 public:
  static constexpr double kMaxZoom = 6.0;

  explicit ZoomableImageView(QWidget* parent = nullptr);

  void setImage(const QImage& image);
  // No picture: the fallback and its label.
  void showFallback(const QString& label);
  bool hasImage() const { return !pixmap_.isNull(); }
  QString fallbackText() const { return hasImage() ? QString() : fallback_; }

  // 1 is the picture fitted inside the box.
  double zoom() const { return zoom_; }
  // Zooms keeping the picture's point under `anchor` (widget coordinates) still.
  void zoomAt(double zoom, QPointF anchor);
  void panBy(QPointF delta);
  // Where the picture is drawn, in widget coordinates.
  QRectF imageRect() const;

 protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  QRectF fittedRect() const;
  void clampPan();
  void gesture(QGestureEvent* event);

  QPixmap pixmap_;
  QString fallback_;
  double zoom_ = 1.0;
  QPointF pan_;  // of the picture's centre from the box's centre
  std::optional<QPointF> dragFrom_;
};

}  // namespace tamberlo
