/*
 * Scales an image asset to the screen's pixel density once, in the constructor, and tints it if
 * asked. Painting then only draws the stored result, so a later change of pixel ratio does not
 * render it again.
 */
#include "ui/icons/asset_icon.hpp"

#include <QPainter>

#include "ui/images/asset_bundle.hpp"
#include "ui/layout/window_metrics_source.hpp"

namespace tamberlo {

AssetIcon::AssetIcon(const AssetBundle& assets, const QString& assetPath, int size, std::optional<QColor> tint,
                     QWidget* parent)
    : QWidget(parent), size_(size) {
  setFixedSize(size, size);
  const double ratio = WindowMetricsSource::at(parent).devicePixelRatio;
  // A size of 24 at ratio 1.5 gives 36 pixels; the lower bound of 1 keeps the target from being
  // empty.
  const int pixels = std::max(1, qRound(size * ratio));
  QImage image = assets.image(assetPath);
  if (!image.isNull()) image = image.scaled(pixels, pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  rendered_ = tint && !image.isNull() ? tinted(image, *tint) : image;
}

QImage AssetIcon::tinted(const QImage& image, const QColor& tint) {
  QImage out = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  QPainter p(&out);
  // SourceIn keeps the image's alpha and replaces its colour, so soft edges stay soft: a
  // half-transparent pixel becomes half-transparent tint.
  p.setCompositionMode(QPainter::CompositionMode_SourceIn);
  p.fillRect(out.rect(), tint);
  return out;
}

void AssetIcon::paintEvent(QPaintEvent*) {
  // An asset that gave no image leaves a blank square of the same size, so the surrounding layout
  // does not shift.
  if (rendered_.isNull()) return;
  QPainter p(this);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  p.drawImage(QRectF(0, 0, size_, size_), rendered_);
}

AssetIcon* PosIcons::of(const AssetBundle& assets, const QString& assetPath, const QColor& color, int size,
                        bool preserveColors, QWidget* parent) {
  return new AssetIcon(assets, assetPath, size, preserveColors ? std::nullopt : std::optional<QColor>(color), parent);
}

}  // namespace tamberlo
