#include "features/customer_display/qr_tile.hpp"

#include <QLabel>
#include <QPixmap>

namespace tamberlo {
namespace {

constexpr int kSide = 168;
constexpr int kPadding = 8;

}  // namespace

QLabel* makeQrTile() {
  auto* tile = new QLabel;
  tile->setObjectName("qr_tile");
  tile->setFixedSize(kSide + 2 * kPadding, kSide + 2 * kPadding);
  tile->setAlignment(Qt::AlignCenter);
  tile->setStyleSheet("background: white; border-radius: 10px;");
  return tile;
}

bool setQrTilePicture(QLabel* tile, const Bytes& encoded) {
  QPixmap picture;
  if (!picture.loadFromData(encoded.data(), static_cast<uint>(encoded.size()))) return false;
  const QSize covered = picture.size().scaled(kSide, kSide, Qt::KeepAspectRatioByExpanding);
  const QPixmap scaled = picture.scaled(covered, Qt::IgnoreAspectRatio, Qt::FastTransformation);
  tile->setPixmap(scaled.copy((scaled.width() - kSide) / 2, (scaled.height() - kSide) / 2, kSide, kSide));
  return true;
}

}  // namespace tamberlo
