#pragma once

#include <QColor>
#include <QImage>
#include <QWidget>
#include <optional>

namespace tamberlo {

class AssetBundle;

// An icon drawn from an image asset; with a tint every opaque pixel takes
// the tint colour and transparent pixels stay transparent.
class AssetIcon : public QWidget {
  Q_OBJECT

 public:
  AssetIcon(const AssetBundle& assets, const QString& assetPath, int size, std::optional<QColor> tint = std::nullopt,
            QWidget* parent = nullptr);

  QSize sizeHint() const override { return QSize(size_, size_); }

  static QImage tinted(const QImage& image, const QColor& tint);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  int size_;
  QImage rendered_;
};

class PosIcons {
 public:
  // The asset at `size`, tinted with `color` unless its own colours are kept.
  static AssetIcon* of(const AssetBundle& assets, const QString& assetPath, const QColor& color, int size,
                       bool preserveColors = false, QWidget* parent = nullptr);
};

}  // namespace tamberlo
