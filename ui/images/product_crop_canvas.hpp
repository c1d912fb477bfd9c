#pragma once

#include <QImage>
#include <QWidget>
#include <functional>
#include <optional>

#include "services/media/crop_rect.hpp"

namespace tamberlo {

// The photo with its movable, resizable crop frame. A drag begins at
// pointer down anywhere on the canvas.
class ProductCropCanvas : public QWidget {
  Q_OBJECT

 public:
  explicit ProductCropCanvas(QWidget* parent = nullptr);

  void setImage(const QImage& image);
  void setCrop(const CropRect& crop);
  const CropRect& crop() const { return crop_; }
  // While saving, drags change nothing.
  void setLocked(bool locked) { locked_ = locked; }
  void setOnCropChanged(std::function<void(const CropRect&)> callback) { onChanged_ = std::move(callback); }

  QRectF imageRect() const;
  QRectF frameRect() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  QImage image_;
  CropRect crop_;
  bool locked_ = false;
  std::function<void(const CropRect&)> onChanged_;
  std::optional<int> handle_;
  QPointF dragStart_;
  CropRect cropAtStart_;
  QRectF rectAtStart_;
};

}  // namespace tamberlo
