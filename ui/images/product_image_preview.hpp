#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>
#include <QWidget>

#include "platform/async/future.hpp"
#include "platform/async/scheduler.hpp"

namespace tamberlo {

class ZoomableImageView;

// A product's photo at full size: the title row "รูปสินค้า" with a close
// button, and the picture decoded on a worker at up to 1600 × 1600, fitted
// inside, to pan and zoom; "เปิดรูปไม่ได้" when it does not open. 800 wide
// and 80 % of the window's height, 16 pixels inside the window's edges.
class ProductImagePreview : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kDecodeSide = 1600;

  // `address` is a "data:" URL or a local file (path or file URL).
  ProductImagePreview(Scheduler& scheduler, const QString& address, QWidget* parent = nullptr);

  ZoomableImageView* view() const { return view_; }
  bool loading() const { return loading_; }
  QSize sizeHint() const override;

  // The picture within kDecodeSide × kDecodeSide, turned as its EXIF says;
  // a null image when the bytes are no picture. Any thread.
  static QImage decode(const QByteArray& bytes);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void shown(const QImage& image);

  ZoomableImageView* view_;
  bool loading_ = true;
};

// Opens the preview over the window of `context`; done once it has closed.
Future<void> showProductImagePreview(QWidget* context, Scheduler& scheduler, const QString& address);

}  // namespace tamberlo
