/*
 * Shows a square picture chosen by a chain of fallbacks. The constructor loads the brand mark once
 * and hands the shop's bytes to setLogo, which decodes them and asks for a repaint. paintEvent
 * then picks by which image is non-null, so no separate flag records the choice.
 */
#include "features/customer_display/shop_logo.hpp"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>

#include "ui/icons/material_icons.hpp"
#include "ui/images/asset_bundle.hpp"
#include "ui/images/brand_logo.hpp"

namespace tamberlo {
namespace {

// The part of `image` that covers a square, scaled to it.
QImage coverSquare(const QImage& image, int side) {
  const int edge = std::min(image.width(), image.height());
  // Cuts the largest centred square, so a 300 × 200 picture loses 50 px on the left and on the
  // right.
  const QImage square = image.copy((image.width() - edge) / 2, (image.height() - edge) / 2, edge, edge);
  return square.scaled(side, side, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

}  // namespace

ShopLogo::ShopLogo(const AssetBundle& assets, std::optional<ShopSettings::Bytes> logo, int size, QWidget* parent)
    : QWidget(parent), size_(size), mark_(assets.image(BrandLogo::kMark)) {
  setFixedSize(size, size);
  setAttribute(Qt::WA_TranslucentBackground);
  setLogo(std::move(logo));
}

double ShopLogo::cornerRadius(int size) { return std::clamp(size * 0.22, 8.0, 16.0); }

void ShopLogo::setLogo(std::optional<ShopSettings::Bytes> logo) {
  // Clearing first means missing or empty bytes leave a null image, which paintEvent takes as the
  // sign to fall back.
  logo_ = {};
  if (logo && !logo->empty()) {
    logo_.loadFromData(reinterpret_cast<const uchar*>(logo->data()), static_cast<int>(logo->size()));
  }
  update();
}

void ShopLogo::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
  const QRectF box(0, 0, size_, size_);
  if (!logo_.isNull()) {
    const double radius = cornerRadius(size_);
    const double ratio = devicePixelRatioF();
    for (int i = 3; i >= 1; --i) {
      p.setPen(Qt::NoPen);
      p.setBrush(QColor(0, 0, 0, 14));
      p.drawRoundedRect(box.adjusted(-i * 0.5, -i * 0.3, i * 0.5, i * 0.8), radius + i, radius + i);
    }
    QPainterPath clip;
    clip.addRoundedRect(box, radius, radius);
    p.setClipPath(clip);
    // Scaled to device pixels: a side of 96 at a ratio of 2 gives 192, which stays sharp on a
    // dense screen.
    QImage cover = coverSquare(logo_, static_cast<int>(size_ * ratio));
    cover.setDevicePixelRatio(ratio);
    p.drawImage(box, cover);
    return;
  }
  if (!mark_.isNull()) {
    // Unlike the logo, the mark is fitted whole: 200 × 100 in a side of 96 becomes 96 × 48, drawn
    // 24 px down.
    const QSize fitted = mark_.size().scaled(size_, size_, Qt::KeepAspectRatio);
    const QRectF target((size_ - fitted.width()) / 2.0, (size_ - fitted.height()) / 2.0, fitted.width(),
                        fitted.height());
    p.drawImage(target, mark_);
    return;
  }
  const double icon = size_ * 0.55;
  paintMaterialIcon(p, "storefront", QRectF((size_ - icon) / 2, (size_ - icon) / 2, icon, icon), Qt::white);
}

}  // namespace tamberlo
