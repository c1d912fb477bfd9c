/*
 * Decodes the logo once, on construction, and paints either that image or a text square. The asset
 * bundle is needed only during construction.
 */
#include "ui/images/brand_logo.hpp"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

#include "ui/images/asset_bundle.hpp"
#include "ui/layout/window_metrics_source.hpp"
#include "ui/theme/pos_colors.hpp"
#include "ui/theme/pos_fonts.hpp"

namespace tamberlo {

BrandLogo::BrandLogo(const AssetBundle& assets, int size, QString asset, QWidget* parent)
    : QWidget(parent), size_(size) {
  setFixedSize(size, size);
  const int pixels = decodeSize(size, WindowMetricsSource::at(parent).devicePixelRatio);
  image_ = assets.image(asset, QSize(pixels, pixels));
}

// A size of 20 at ratio 1 is raised to 64, 96 at ratio 2 gives 192, and 200 at ratio 2 is cut from
// 400 to 384.
int BrandLogo::decodeSize(double size, double devicePixelRatio) {
  return std::clamp(static_cast<int>(std::lround(size * devicePixelRatio)), 64, 384);
}

QString BrandLogo::fallbackText(int size) { return size >= 96 ? QStringLiteral("TAMBE\nRLO") : QStringLiteral("TR"); }

void BrandLogo::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  const QRectF box(0, 0, size_, size_);
  if (!image_.isNull()) {
    QPainterPath clip;
    // The clip rounds the corners by 22% of the side, whatever the image holds.
    clip.addRoundedRect(box, 0.22 * size_, 0.22 * size_);
    p.setClipPath(clip);
    p.drawImage(box, image_);
    return;
  }
  p.fillRect(box, pos_colors::color(pos_colors::kBrand));
  p.setPen(Qt::white);
  // Below 96 the font follows the side: 40 gives 11.
  p.setFont(posFont(size_ >= 96 ? 22 : std::max(1, static_cast<int>(std::lround(0.28 * size_))), 900));
  p.drawText(box, Qt::AlignCenter, fallbackText(size_));
}

}  // namespace tamberlo
