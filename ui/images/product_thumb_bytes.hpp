#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace tamberlo {

// Decoded product thumbnails kept as data URLs, cached for the whole process
// by last use: at most 256 entries and 16 MiB, a single larger item never.
// Loop thread only.
class ProductThumbBytes {
 public:
  static constexpr size_t kMaxEntries = 256;
  static constexpr qsizetype kMaxBytes = 16777216;

  // The bytes of a data URL; none for any other text or a malformed URL.
  static std::optional<QByteArray> bytesForDataUrl(const QString& text);

  static bool isCached(const QString& text);
  static size_t cachedCount();
  static qsizetype cachedBytes();
  static void clear();
};

}  // namespace tamberlo
