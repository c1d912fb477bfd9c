/*
 * Reads barcodes from a camera frame and picks the one to use. decodeBarcodes gives zxing-cpp a
 * grey, cropped view of the frame, firstUsableBarcode filters the result, and tillScanWindow sets
 * the part of the preview to search.
 */
#include "ui/scan/till_scan_decoder.hpp"

// Texts as UTF-8, the form this library version is moving to.
#define ZX_USE_UTF8 1

#include <ZXing/BarcodeFormat.h>
#include <ZXing/DecodeHints.h>
#include <ZXing/ReadBarcode.h>

#include "domain/models/common/record_text.hpp"

namespace tamberlo {

std::vector<BarcodeDetection> decodeBarcodes(const QImage& frame, QRect window) {
  if (frame.isNull()) return {};
  QImage grey = frame.convertToFormat(QImage::Format_Grayscale8);
  // An empty window means the whole frame, but one lying wholly outside the frame yields no
  // barcodes.
  QRect area = window.isEmpty() ? grey.rect() : window.intersected(grey.rect());
  if (area.isEmpty()) return {};
  // The view points into grey's pixels, so grey must live through the read. QImage pads rows to 4
  // bytes: a width of 101 has a stride of 104.
  const ZXing::ImageView whole(grey.constBits(), grey.width(), grey.height(), ZXing::ImageFormat::Lum,
                               int(grey.bytesPerLine()));
  const ZXing::ImageView view = whole.cropped(area.x(), area.y(), area.width(), area.height());
  ZXing::DecodeHints hints;
  hints.setTryHarder(true);
  hints.setTryRotate(true);
  std::vector<BarcodeDetection> found;
  for (const ZXing::Result& result : ZXing::ReadBarcodes(view, hints)) {
    if (!result.isValid()) continue;
    found.push_back({.format = ZXing::ToString(result.format()), .rawText = result.text()});
  }
  return found;
}

std::optional<std::string> firstUsableBarcode(const std::vector<BarcodeDetection>& report) {
  for (const auto& detection : report) {
    if (detection.isQrCode()) continue;
    const std::string text = trimWhitespace(detection.rawText.value_or(""));
    if (!text.empty()) return text;
  }
  return std::nullopt;
}

QRectF tillScanWindow(double w, double h) {
  // Both sides follow w: a 400 x 800 preview gives 288 x 168 at (56, 252).
  const double width = 0.72 * w;
  const double height = 0.42 * w;
  return {w / 2 - width / 2, 0.42 * h - height / 2, width, height};
}

}  // namespace tamberlo
