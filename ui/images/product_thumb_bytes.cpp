/*
 * Decodes data URLs and keeps the bytes in a process-wide cache that drops the least recently used
 * entries. A list holds the entries by use and a map leads from the URL text into that list; the
 * list, the map and the byte total must change together.
 */
#include "ui/images/product_thumb_bytes.hpp"

#include <QUrl>
#include <list>
#include <unordered_map>

namespace tamberlo {
namespace {

struct Cache {
  // Least recently used first.
  std::list<std::pair<QString, QByteArray>> order;
  // List iterators survive splices and the removal of other nodes, so they can be stored here.
  std::unordered_map<QString, std::list<std::pair<QString, QByteArray>>::iterator> index;
  qsizetype total = 0;
};

Cache& cache() {
  static Cache c;
  return c;
}

// "data:[<media type>][;base64],<data>"
std::optional<QByteArray> decodeDataUrl(const QString& text) {
  const qsizetype comma = text.indexOf(',');
  if (comma < 0) return std::nullopt;
  // Skips the five characters of "data:". In "data:image/png;base64,AAAA" the comma is at 21, so
  // the header is the 16 characters "image/png;base64".
  const QString header = text.mid(5, comma - 5);
  const QByteArray payload = text.mid(comma + 1).toUtf8();
  if (header.endsWith(";base64", Qt::CaseInsensitive)) {
    // Percent escapes go first, as a padding "=" may arrive as "%3D".
    const auto decoded = QByteArray::fromBase64Encoding(QByteArray::fromPercentEncoding(payload),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) return std::nullopt;
    return decoded.decoded;
  }
  return QByteArray::fromPercentEncoding(payload);
}

}  // namespace

std::optional<QByteArray> ProductThumbBytes::bytesForDataUrl(const QString& text) {
  if (!text.startsWith("data:")) return std::nullopt;
  Cache& c = cache();
  if (auto it = c.index.find(text); it != c.index.end()) {
    c.order.splice(c.order.end(), c.order, it->second);
    return it->second->second;
  }
  std::optional<QByteArray> bytes = decodeDataUrl(text);
  if (!bytes) return std::nullopt;
  // Caching this one would push out every entry, itself included.
  if (bytes->size() > kMaxBytes) return bytes;
  c.order.emplace_back(text, *bytes);
  c.index[text] = std::prev(c.order.end());
  c.total += bytes->size();
  while (c.order.size() > kMaxEntries || c.total > kMaxBytes) {
    c.total -= c.order.front().second.size();
    // The map entry goes first, since its key is read from the node being popped.
    c.index.erase(c.order.front().first);
    c.order.pop_front();
  }
  return bytes;
}

bool ProductThumbBytes::isCached(const QString& text) { return cache().index.count(text) > 0; }

size_t ProductThumbBytes::cachedCount() { return cache().order.size(); }

qsizetype ProductThumbBytes::cachedBytes() { return cache().total; }

void ProductThumbBytes::clear() {
  cache().order.clear();
  cache().index.clear();
  cache().total = 0;
}

}  // namespace tamberlo
