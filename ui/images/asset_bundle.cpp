/*
 * Resolves asset paths against the root folder and decodes images from there, applying any
 * orientation stored in the file.
 */
#include "ui/images/asset_bundle.hpp"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>

namespace tamberlo {

QString AssetBundle::filePath(const QString& assetPath) const { return QDir(root_).filePath(assetPath); }

bool AssetBundle::exists(const QString& assetPath) const { return QFileInfo(filePath(assetPath)).isFile(); }

QImage AssetBundle::image(const QString& assetPath, QSize size) const {
  QImageReader reader(filePath(assetPath));
  reader.setAutoTransform(true);
  // The default QSize is invalid and keeps the natural size; a given size is used exactly, without
  // preserving proportions.
  if (size.isValid()) {
    reader.setScaledSize(size);
    reader.setQuality(100);
  }
  return reader.read();
}

}  // namespace tamberlo
