/*
 * Tries the font files in order and stops at the first one Qt registers; an unreadable file or a
 * negative font id moves on to the next.
 */
#include "app/icon_font.hpp"

#include <QFile>
#include <QFontDatabase>

#include "ui/images/asset_bundle.hpp"

namespace tamberlo {

std::optional<QString> ensureMaterialIconsLoaded(const AssetBundle& assets) {
  for (const QString asset : {"assets/fonts/MaterialIcons-Regular.ttf", "assets/fonts/MaterialIcons-Regular.otf"}) {
    QFile file(assets.filePath(asset));
    if (!file.open(QIODevice::ReadOnly)) continue;
    if (QFontDatabase::addApplicationFontFromData(file.readAll()) >= 0) return asset;
  }
  return std::nullopt;
}

}  // namespace tamberlo
