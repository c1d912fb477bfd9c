#pragma once

#include <QImage>
#include <QSize>
#include <QString>

namespace tamberlo {

// The shipped assets ("assets/…" paths) under one folder: data/ beside the
// program, or the source tree in tests.
class AssetBundle {
 public:
  explicit AssetBundle(QString root) : root_(std::move(root)) {}

  // The folder that holds the "assets" folder.
  const QString& root() const { return root_; }
  QString filePath(const QString& assetPath) const;
  bool exists(const QString& assetPath) const;
  // Decoded at `size` (nothing when the asset is missing or unreadable).
  QImage image(const QString& assetPath, QSize size = {}) const;

 private:
  QString root_;
};

}  // namespace tamberlo
