/*
 * Makes a fixed-size white tile and fills it with a decoded picture, scaled to cover the inner
 * square and cropped around its centre. The padding comes from the tile being larger than the
 * pixmap it centres.
 */
#include "features/customer_display/qr_tile.hpp"
#include "ui/theme/pos_looks.hpp"

#include <QLabel>
#include <QPixmap>

namespace tamberlo {
namespace {

constexpr int kTileSide = 168;
constexpr int kPadding = 8;

}  // namespace

QLabel* makeQrTile() {
  auto* tile = new QLabel;
  tile->setObjectName("qr_tile");
  // 168 + 2 × 8 gives a tile of 184 px a side.
  tile->setFixedSize(kTileSide + 2 * kPadding, kTileSide + 2 * kPadding);
  tile->setAlignment(Qt::AlignCenter);
  setPosBoxLook(tile, posPanelLook(pos_colors::kWhite, 10));
  return tile;
}

bool setQrTilePicture(QLabel* tile, const Bytes& encoded) {
  QPixmap picture;
  if (!picture.loadFromData(encoded.data(), static_cast<uint>(encoded.size()))) return false;
  // The shorter side becomes 168 and the longer one overflows: 300 × 200 scales to 252 × 168, and
  // the copy below then starts at x = 42, y = 0.
  const QSize covered = picture.size().scaled(kTileSide, kTileSide, Qt::KeepAspectRatioByExpanding);
  const QPixmap scaled = picture.scaled(covered, Qt::IgnoreAspectRatio, Qt::FastTransformation);
  tile->setPixmap(
      scaled.copy((scaled.width() - kTileSide) / 2, (scaled.height() - kTileSide) / 2, kTileSide, kTileSide));
  return true;
}

}  // namespace tamberlo
