/*
 * Blurs a copy of an image by averaging pixels along rows and then columns, three times over. A
 * running sum keeps the work per pixel independent of the radius.
 */
#include "ui/theme/frosted_backdrop.hpp"

#include <cmath>
#include <vector>

namespace tamberlo {
namespace {

// One box pass along rows (horizontal) or columns, with clamped edges.
void boxPass(QImage& image, int radius, bool horizontal) {
  const int w = image.width();
  const int h = image.height();
  const int lines = horizontal ? h : w;
  const int length = horizontal ? w : h;
  std::vector<QRgb> buffer(static_cast<size_t>(length));
  for (int line = 0; line < lines; ++line) {
    auto px = [&](int i) -> QRgb& {
      return horizontal ? reinterpret_cast<QRgb*>(image.scanLine(line))[i]
                        : reinterpret_cast<QRgb*>(image.scanLine(i))[line];
    };
    // The line is overwritten in place, so the sums must read the unblurred values from a copy.
    for (int i = 0; i < length; ++i) buffer[static_cast<size_t>(i)] = px(i);
    int sum[4] = {0, 0, 0, 0};
    auto add = [&](QRgb c, int sign) {
      sum[0] += sign * qAlpha(c);
      sum[1] += sign * qRed(c);
      sum[2] += sign * qGreen(c);
      sum[3] += sign * qBlue(c);
    };
    auto at = [&](int i) { return buffer[static_cast<size_t>(std::clamp(i, 0, length - 1))]; };
    // The first window is centred on pixel 0; positions outside the line repeat its edge pixel, so
    // the divisor stays the same everywhere.
    for (int i = -radius; i <= radius; ++i) add(at(i), 1);
    const int n = 2 * radius + 1;
    for (int i = 0; i < length; ++i) {
      px(i) = qRgba(sum[1] / n, sum[2] / n, sum[3] / n, sum[0] / n);
      add(at(i - radius), -1);
      add(at(i + radius + 1), 1);
    }
  }
}

}  // namespace

QImage blurredBackdrop(const QImage& source, double sigma) {
  // Premultiplied colours keep transparent pixels from tinting their neighbours when averaged.
  QImage image = source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  if (image.isNull() || sigma <= 0) return image;
  // A sigma of 4 gives sqrt(65) / 2, about 4.03, so a radius of 4 and a box 9 pixels wide.
  const int radius = std::max(1, static_cast<int>(std::lround(std::sqrt(12 * sigma * sigma / 3 + 1) / 2)));
  for (int pass = 0; pass < 3; ++pass) {
    boxPass(image, radius, true);
    boxPass(image, radius, false);
  }
  return image;
}

}  // namespace tamberlo
