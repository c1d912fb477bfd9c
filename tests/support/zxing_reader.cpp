#include "tests/support/zxing_reader.hpp"

// Texts as UTF-8, the form this library version is moving to.
#define ZX_USE_UTF8 1

#include <ZXing/BarcodeFormat.h>
#include <ZXing/DecodeHints.h>
#include <ZXing/ReadBarcode.h>

#include <algorithm>

namespace tamberlo::testing {

namespace {

std::vector<ReadBarcode> readUpright(const QImage& grey) {
  const ZXing::ImageView view(grey.constBits(), grey.width(), grey.height(), ZXing::ImageFormat::Lum,
                              static_cast<int>(grey.bytesPerLine()));
  ZXing::DecodeHints hints;
  hints.setFormats(ZXing::BarcodeFormat::EAN13 | ZXing::BarcodeFormat::EAN8 | ZXing::BarcodeFormat::Code128);
  hints.setTryHarder(true);
  // This version asserts when it merges the lines of several symbols it
  // found, which its own turn also does: one symbol a pass, the caller
  // turning the picture.
  hints.setTryRotate(false);
  hints.setMaxNumberOfSymbols(1);
  std::vector<ReadBarcode> found;
  for (const ZXing::Result& result : ZXing::ReadBarcodes(view, hints)) {
    if (!result.isValid()) continue;
    const ZXing::BarcodeFormat format = result.format();
    const char* name = format == ZXing::BarcodeFormat::EAN13  ? "EAN-13"
                       : format == ZXing::BarcodeFormat::EAN8 ? "EAN-8"
                                                              : "CODE-128";
    found.push_back({name, result.text()});
  }
  return found;
}

}  // namespace

std::vector<ReadBarcode> readBarcodesWithZxing(const QImage& image) {
  const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
  std::vector<ReadBarcode> found = readUpright(grey);
  for (const ReadBarcode& turned : readUpright(grey.transformed(QTransform().rotate(90)))) {
    if (std::find(found.begin(), found.end(), turned) == found.end()) found.push_back(turned);
  }
  return found;
}

}  // namespace tamberlo::testing
