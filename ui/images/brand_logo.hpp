#pragma once

#include <QImage>
#include <QWidget>

namespace tamberlo {

class AssetBundle;

// The product logo: the brand image in a rounded square, decoded at the size
// it is shown; without the image a brand-red square with the name.
class BrandLogo : public QWidget {
  Q_OBJECT

 public:
  static constexpr const char* kLogo = "assets/brand/tamberlo-logo.png";
  static constexpr const char* kMark = "assets/brand/tamberlo-mark.png";

  BrandLogo(const AssetBundle& assets, int size, QString asset = kLogo, QWidget* parent = nullptr);

  // round(size × ratio) clamped to 64..384 pixels.
  static int decodeSize(double size, double devicePixelRatio);
  // "TAMBE\nRLO" from 96 up, else "TR".
  static QString fallbackText(int size);

  bool showsFallback() const { return image_.isNull(); }
  const QImage& image() const { return image_; }
  QSize sizeHint() const override { return QSize(size_, size_); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  int size_;
  QImage image_;
};

}  // namespace tamberlo
