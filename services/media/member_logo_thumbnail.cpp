/*
 * Decodes the logo, shrinks it when a side is over the limit and encodes it as PNG, turning a
 * failure, thrown or returned, into nullopt.
 */
#include "services/media/member_logo_thumbnail.hpp"

#include <QBuffer>
#include <QByteArray>
#include <QImage>

namespace tamberlo {

std::optional<Bytes> memberLogoThumbnail(const std::optional<Bytes>& logo) {
  if (!logo || logo->empty()) return std::nullopt;
  try {
    QImage image;
    const QByteArray raw(reinterpret_cast<const char*>(logo->data()), static_cast<qsizetype>(logo->size()));
    if (!image.loadFromData(raw) || image.isNull()) return std::nullopt;
    // Scaling by the longer side keeps the proportions: 640 by 320 becomes 160 by 80. A logo
    // within the limit skips this and is not enlarged.
    if (image.width() > kMemberLogoSide || image.height() > kMemberLogoSide) {
      // A square picture is scaled by its width.
      image = image.width() >= image.height() ? image.scaledToWidth(kMemberLogoSide, Qt::SmoothTransformation)
                                              : image.scaledToHeight(kMemberLogoSide, Qt::SmoothTransformation);
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG")) return std::nullopt;
    return Bytes(png.begin(), png.end());
  } catch (...) {
    return std::nullopt;
  }
}

}  // namespace tamberlo
