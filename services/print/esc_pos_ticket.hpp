#pragma once

#include <QImage>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "domain/models/slip_printer_config.hpp"

namespace tamberlo {

// One ESC/POS print job drawn as raster bands (GS v 0): every operation
// appends its bands in order; the printer's own fonts are never used.
class EscPosTicket {
 public:
  EscPosTicket(int widthDots, double fontScale);
  // Width and font scale of the slip printer's settings.
  static EscPosTicket forSlipPrinter(const SlipPrinterConfig& config);
  static int widthDotsOf(SlipPaperSize size);
  static double fontScaleOf(SlipFontScale scale);

  int widthDots() const { return width_; }
  bool wide() const { return width_ > 400; }
  int margin() const { return wide() ? 8 : 6; }
  int contentWidth() const;
  int paymentQrDots() const;
  // A base size through the font scale: scale held to 0.7–1.6, size to 10–42.
  double scaled(double base) const;
  double titleFont() const { return scaled(wide() ? 30 : 26); }
  double bodyFont() const { return scaled(wide() ? 22 : 20); }
  double totalFont() const { return scaled(wide() ? 28 : 24); }

  void beginJob();
  void separator();
  // A centred picture within the limits (defaults by paper width); an empty
  // or undecodable picture appends nothing.
  void logoImage(const std::vector<std::uint8_t>& encoded, std::optional<int> maxWidthDots = std::nullopt,
                 std::optional<int> maxHeightDots = std::nullopt, bool sharp = false);
  void paymentQrImage(const std::vector<std::uint8_t>& encoded);
  // Byte mode, level M, smallest version; throws InvalidArgumentError for a
  // text no version holds.
  void paymentQrPayload(std::string_view text);
  void feed(int lines = 1);
  void cut(bool cutPaper);
  void appendBytes(const std::vector<std::uint8_t>& bytes);
  const std::vector<std::uint8_t>& toBytes() const { return bytes_; }

  // Bands of at most 255 rows, most significant bit leftmost; the image is
  // trimmed of white rows to `pad` unless `preserveWhitespace`.
  void appendRaster(const QImage& image, int pad = 4, bool preserveWhitespace = false);
  // Two-tone by luma 180: black below, white otherwise.
  void flushCanvas(const QImage& canvas);
  static QImage trimVerticalWhitespace(const QImage& image, int pad);
  static bool isInk(QRgb pixel);

 private:
  int width_;
  double fontScale_;
  std::vector<std::uint8_t> bytes_;
};

}  // namespace tamberlo
