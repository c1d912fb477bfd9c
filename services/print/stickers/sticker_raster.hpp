#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace tamberlo {

// A label as a one-bit picture: rows top to bottom, (width + 7) / 8 bytes a
// row, the leftmost dot in the high bit, a set bit printing ink. Padding
// bits are clear in every raster built here. Copies share the buffer.
class StickerRaster {
 public:
  // InvalidArgumentError "ขนาดภาพป้ายไม่ถูกต้อง" unless width and height are
  // above 0, width × height is at most 16,000,000 and the buffer holds
  // exactly height rows.
  StickerRaster(int width, int height, std::vector<std::uint8_t> bytes);

  // Ink where a pixel, composited over white paper, is darker than 160;
  // rgba holds 4 bytes a pixel. InvalidArgumentError "ข้อมูลภาพป้ายไม่ครบ"
  // for a bad size or a buffer of another length.
  static StickerRaster fromRgba(int width, int height, std::span<const std::uint8_t> rgba);

  // The picture anchored top-left on a canvas of exactly width × height,
  // paper filling the rest; this raster itself (same buffer) at its own size.
  // StateError when an ink dot would fall outside the canvas.
  StickerRaster fitCanvas(int width, int height) const;

  int width() const { return width_; }
  int height() const { return height_; }
  int bytesPerRow() const { return (width_ + 7) / 8; }
  const std::vector<std::uint8_t>& bytes() const { return *bytes_; }
  bool ink(int x, int y) const;

  static constexpr long long kMaxDots = 16'000'000;

 private:
  int width_;
  int height_;
  std::shared_ptr<const std::vector<std::uint8_t>> bytes_;
};

}  // namespace tamberlo
