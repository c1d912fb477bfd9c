#pragma once

#include <QImage>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "domain/models/devices/slip_printer_config.hpp"
#include "services/print/slips/slip_canvas.hpp"

namespace tamberlo {

// One ESC/POS print job drawn as raster bands (GS v 0): every operation
// appends its bands in order; the printer's own fonts are never used. Text
// is set in the shipped Noto Sans Thai with Noto Sans as its one fallback,
// at point sizes on a canvas where a point is a dot.
class EscPosTicket : public SlipCanvas {
 public:
  EscPosTicket(int widthDots, double fontScale) : SlipCanvas(widthDots, fontScale) {}
  // Width and font scale of the slip printer's settings.
  static int widthDotsOf(SlipPaperSize size);
  static double fontScaleOf(SlipFontScale scale);

  void beginJob() override;
  void textLine(std::string_view text, double size, SlipAlign align = SlipAlign::left, std::optional<int> maxLines = 8,
                int weight = 500) override;
  void pairLine(std::string_view left, std::string_view right, double size, int leftWeight = 500,
                int rightWeight = 700) override;
  void twoColumnText(std::string_view left, std::string_view right, int leftWeight, int rightWeight, double size,
                     std::optional<int> maxLines = 14) override;
  void separator() override;
  void logoImage(const Bytes& encoded, std::optional<int> maxWidthDots = std::nullopt,
                 std::optional<int> maxHeightDots = std::nullopt, bool sharp = false) override;
  void paymentQrImage(const Bytes& encoded) override;
  // Byte mode, level M, smallest version.
  void paymentQrPayload(std::string_view text) override;
  void feed(int lines = 1) override;
  void cut(bool cutPaper) override;
  void appendBytes(const Bytes& bytes) override;
  const Bytes& toBytes() const override { return bytes_; }

  // Bands of at most 255 rows, most significant bit leftmost; the image is
  // trimmed of white rows to `pad` unless `preserveWhitespace`.
  void appendRaster(const QImage& image, int pad = 4, bool preserveWhitespace = false);
  // Two-tone by luma 180: black below, white otherwise.
  void flushCanvas(const QImage& canvas);
  static QImage trimVerticalWhitespace(const QImage& image, int pad);
  // Luma round(0.299 R + 0.587 G + 0.114 B) below 180, in whole numbers.
  static bool isInk(QRgb pixel) { return 299 * qRed(pixel) + 587 * qGreen(pixel) + 114 * qBlue(pixel) < 179500; }

 private:
  Bytes bytes_;
};

}  // namespace tamberlo
