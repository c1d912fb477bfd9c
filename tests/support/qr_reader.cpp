/*
 * Turns a picture into tightly packed 8-bit grey pixels and lets zbar look for symbols in them,
 * with only the wanted kinds switched on. QR pictures are enlarged when small, while barcodes are
 * laid on a white ground instead. Finding nothing gives an empty list. The dark pixel search works
 * on the picture directly, without zbar.
 */
#include "tests/support/qr_reader.hpp"

#include <zbar.h>

#include <QPainter>

#include <algorithm>

namespace tamberlo::testing {

QImage decodePng(const std::vector<std::uint8_t>& png) {
  QImage image;
  image.loadFromData(png.data(), static_cast<int>(png.size()), "PNG");
  return image;
}

std::vector<std::string> readQrCodes(const QImage& image) {
  // Whole-number division: 100 pixels wide gives 4, 150 gives 2, and above 400 the result 0 is
  // raised to 1. The inner bound prevents division by zero for a null image.
  const int factor = std::max(1, 400 / std::max(1, image.width()));
  const QImage gray =
      image.scaled(image.width() * factor, image.height() * factor, Qt::IgnoreAspectRatio, Qt::FastTransformation)
          .convertToFormat(QImage::Format_Grayscale8);
  std::vector<unsigned char> pixels;
  pixels.reserve(static_cast<size_t>(gray.width()) * gray.height());
  // QImage pads each row to a multiple of 4 bytes, but zbar expects none, so a row 101 wide is
  // copied as 101 bytes, not 104.
  for (int y = 0; y < gray.height(); ++y) {
    pixels.insert(pixels.end(), gray.constScanLine(y), gray.constScanLine(y) + gray.width());
  }
  zbar::ImageScanner scanner;
  // ZBAR_NONE addresses every symbology, so this has to come before the one that is switched on.
  scanner.set_config(zbar::ZBAR_NONE, zbar::ZBAR_CFG_ENABLE, 0);
  scanner.set_config(zbar::ZBAR_QRCODE, zbar::ZBAR_CFG_ENABLE, 1);
  // Keep the bytes as they are, not converted by a guessed character set.
  scanner.set_config(zbar::ZBAR_QRCODE, zbar::ZBAR_CFG_BINARY, 1);
  // The frame points into the pixel buffer without copying it, so the buffer must outlive the
  // scan.
  zbar::Image frame(gray.width(), gray.height(), "Y800", pixels.data(), pixels.size());
  scanner.scan(frame);
  std::vector<std::string> texts;
  for (auto symbol = frame.symbol_begin(); symbol != frame.symbol_end(); ++symbol) texts.push_back(symbol->get_data());
  return texts;
}

std::vector<ReadBarcode> readBarcodes(const QImage& image) {
  constexpr int border = 40;
  QImage white(image.width() + 2 * border, image.height() + 2 * border, QImage::Format_RGB32);
  white.fill(Qt::white);
  {
    // The painter ends with this block, before the picture is converted. Transparent parts of the
    // source show the white beneath.
    QPainter painter(&white);
    painter.drawImage(border, border, image);
  }
  const QImage gray = white.convertToFormat(QImage::Format_Grayscale8);
  std::vector<unsigned char> pixels;
  pixels.reserve(static_cast<size_t>(gray.width()) * gray.height());
  for (int y = 0; y < gray.height(); ++y) {
    pixels.insert(pixels.end(), gray.constScanLine(y), gray.constScanLine(y) + gray.width());
  }
  zbar::ImageScanner scanner;
  scanner.set_config(zbar::ZBAR_NONE, zbar::ZBAR_CFG_ENABLE, 0);
  for (const auto symbology : {zbar::ZBAR_EAN13, zbar::ZBAR_EAN8, zbar::ZBAR_CODE128}) {
    scanner.set_config(symbology, zbar::ZBAR_CFG_ENABLE, 1);
  }
  zbar::Image frame(gray.width(), gray.height(), "Y800", pixels.data(), pixels.size());
  scanner.scan(frame);
  std::vector<ReadBarcode> found;
  for (auto symbol = frame.symbol_begin(); symbol != frame.symbol_end(); ++symbol) {
    found.push_back({symbol->get_type_name(), symbol->get_data()});
  }
  return found;
}

QRect darkPixelBox(const QImage& image) {
  // Starts inside out, so the first dark pixel sets all four sides, and right stays below left
  // when there is none.
  int left = image.width(), top = image.height(), right = -1, bottom = -1;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      if (qRed(image.pixel(x, y)) >= 128) continue;
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, y);
      bottom = std::max(bottom, y);
    }
  }
  // Both corners are inclusive: one dark pixel gives a box of 1 by 1.
  return right < left ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

}  // namespace tamberlo::testing
