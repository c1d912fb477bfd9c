#pragma once

#include <QImage>
#include <algorithm>
#include <cstdint>
#include <vector>

namespace tamberlo::testing {

// A job's printout as a picture, as a printer would put it on paper: the
// GS v 0 bands stacked, a feed as 24 white rows, the cut as the end. Other
// commands (start, drawer pulse) leave no trace. A null image when the
// bytes hold something else.
inline QImage printoutOf(const std::vector<std::uint8_t>& bytes) {
  struct Band {
    int width;
    std::vector<std::uint8_t> rows;
    int height;
  };
  std::vector<Band> bands;
  int width = 0;
  int height = 0;
  size_t at = 0;
  auto is = [&](std::initializer_list<std::uint8_t> prefix) {
    if (at + prefix.size() > bytes.size()) return false;
    size_t i = at;
    for (auto b : prefix) {
      if (bytes[i++] != b) return false;
    }
    return true;
  };
  while (at < bytes.size()) {
    if (is({27, 64})) {
      at += 2;
    } else if (is({27, 97})) {
      at += 3;
    } else if (is({27, 50})) {
      at += 2;
    } else if (is({27, 112})) {
      at += 5;
    } else if (is({27, 100})) {
      bands.push_back({0, {}, 24 * bytes[at + 2]});
      height += 24 * bytes[at + 2];
      at += 3;
    } else if (is({29, 86, 66, 0}) || is({27, 74})) {
      break;
    } else if (is({29, 118, 48, 0}) && at + 8 <= bytes.size()) {
      const int rowBytes = bytes[at + 4] + 256 * bytes[at + 5];
      const int rows = bytes[at + 6] + 256 * bytes[at + 7];
      const size_t size = static_cast<size_t>(rowBytes) * rows;
      if (at + 8 + size > bytes.size()) return {};
      bands.push_back({rowBytes * 8, {bytes.begin() + at + 8, bytes.begin() + at + 8 + size}, rows});
      width = std::max(width, rowBytes * 8);
      height += rows;
      at += 8 + size;
    } else {
      return {};
    }
  }
  QImage paper(std::max(width, 1), std::max(height, 1), QImage::Format_RGB32);
  paper.fill(Qt::white);
  int y = 0;
  for (const Band& band : bands) {
    for (int row = 0; band.width > 0 && row < band.height; ++row) {
      for (int x = 0; x < band.width; ++x) {
        if (band.rows[row * (band.width / 8) + x / 8] & (0x80 >> (x % 8))) paper.setPixel(x, y + row, qRgb(0, 0, 0));
      }
    }
    y += band.height;
  }
  return paper;
}

}  // namespace tamberlo::testing
