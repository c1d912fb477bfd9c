/*
 * Encodes trimmed text as Code 128 and renders it to PNG bytes in memory. The bars from
 * barcodeModules are drawn on a canvas kOversample times larger, then reduced to the requested
 * size.
 */
#include "services/print/code128_png.hpp"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "core/shell_errors.hpp"
#include "domain/models/common/record_text.hpp"
#include "services/print/barcode_modules.hpp"

namespace tamberlo {
namespace {

// Bars are placed at four times the size, then sampled down.
constexpr int kOversample = 4;

std::vector<std::uint8_t> pngOf(const QImage& image) {
  QByteArray data;
  QBuffer buffer(&data);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return {data.begin(), data.end()};
}

}  // namespace

std::vector<std::uint8_t> code128ToPng(std::string_view data, int height, int sideMargin, int width) {
  const std::string text = trimWhitespace(data);
  if (text.empty()) {
    QImage blank(8, 8, QImage::Format_RGB32);
    blank.fill(Qt::white);
    return pngOf(blank);
  }
  const std::vector<bool> modules = barcodeModules(BarcodeSymbology::code128, text);
  const int moduleCount = static_cast<int>(modules.size());

  const int bigWidth = width * kOversample;
  const int bigHeight = height * kOversample;
  QImage big(bigWidth, bigHeight, QImage::Format_RGB32);
  big.fill(Qt::white);
  // At width 200 and margin 10 the bars get 180 × 4 = 720 dots; a symbol of 90 modules then has 8
  // for each, 2 in the final picture. Wide margins cannot push the span below 40.
  const double span = std::max(40, (width - 2 * sideMargin) * kOversample);
  const double module = span / moduleCount;
  const int left = sideMargin * kOversample;
  QPainter painter(&big);
  for (int column = 0; column < moduleCount;) {
    if (!modules[static_cast<size_t>(column)]) {
      ++column;
      continue;
    }
    int end = column;
    while (end < moduleCount && modules[static_cast<size_t>(end)]) ++end;
    // Both edges are rounded from the module's position rather than added up, so rounding errors
    // do not build up along the code.
    const int x0 = std::clamp(left + static_cast<int>(std::lround(column * module)), 0, bigWidth - 1);
    const int x1 = std::clamp(left + static_cast<int>(std::lround(end * module)), x0 + 1, bigWidth);
    painter.fillRect(x0, 8, x1 - x0, bigHeight - 16, Qt::black);
    column = end;
  }
  painter.end();
  // Nearest-pixel sampling keeps pure black and white, without grey edges.
  return pngOf(big.scaled(width, height, Qt::IgnoreAspectRatio, Qt::FastTransformation));
}

}  // namespace tamberlo
