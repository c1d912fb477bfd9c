#pragma once

#include <QImage>
#include <QRect>
#include <optional>
#include <string>
#include <vector>

namespace tamberlo {

// One barcode a camera frame showed: its format's name ("EAN-13",
// "Code128", "QRCode", …) and its raw text, when it had one.
struct BarcodeDetection {
  std::string format;
  std::optional<std::string> rawText;

  bool isQrCode() const { return format == "QRCode" || format == "MicroQRCode"; }
};

// The barcodes zxing-cpp reads inside `window` of a frame (the whole frame
// when the window is empty), in the order it reports them.
std::vector<BarcodeDetection> decodeBarcodes(const QImage& frame, QRect window = {});

// The scanner's choice from one detection report: QR codes dropped, each
// raw text trimmed, the first that is not empty.
std::optional<std::string> firstUsableBarcode(const std::vector<BarcodeDetection>& report);

// The part of a w × h preview that is searched: centred at (w / 2, 0.42 h),
// 0.72 w wide and 0.42 w high.
QRectF tillScanWindow(double w, double h);

}  // namespace tamberlo
