/*
 * Converts RGBA pixels to packed one-bit rows and moves such pictures onto larger or smaller
 * canvases. Both paths build a zeroed buffer, set the ink bits and pass it to the constructor,
 * which checks the size and freezes the bytes behind a shared const pointer.
 */
#include "services/print/stickers/sticker_raster.hpp"

#include "core/shell_errors.hpp"

namespace tamberlo {
namespace {

constexpr int kPaperLevel = 160;

bool rasterSizeAllowed(int width, int height) {
  // Widened before multiplying, since two large int sizes could overflow.
  return width >= 1 && height >= 1 && static_cast<long long>(width) * height <= StickerRaster::kMaxDots;
}

size_t rowBytes(int width) { return (static_cast<size_t>(width) + 7) / 8; }

}  // namespace

StickerRaster::StickerRaster(int width, int height, std::vector<std::uint8_t> bytes) : width_(width), height_(height) {
  if (!rasterSizeAllowed(width, height) || bytes.size() != rowBytes(width) * static_cast<size_t>(height)) {
    throw InvalidArgumentError("ขนาดภาพป้ายไม่ถูกต้อง");
  }
  bytes_ = std::make_shared<const std::vector<std::uint8_t>>(std::move(bytes));
}

StickerRaster StickerRaster::fromRgba(int width, int height, std::span<const std::uint8_t> rgba) {
  if (!rasterSizeAllowed(width, height) || rgba.size() != static_cast<size_t>(width) * height * 4) {
    throw InvalidArgumentError("ข้อมูลภาพป้ายไม่ครบ");
  }
  const size_t perRow = rowBytes(width);
  std::vector<std::uint8_t> bits(perRow * height, 0);
  const std::uint8_t* pixel = rgba.data();
  for (int y = 0; y < height; ++y) {
    std::uint8_t* row = bits.data() + perRow * y;
    for (int x = 0; x < width; ++x, pixel += 4) {
      const unsigned luma = (299u * pixel[0] + 587u * pixel[1] + 114u * pixel[2]) / 1000u;
      const unsigned alpha = pixel[3];
      // Blends over white in integers. Black at alpha 128 gives 127 and prints; at alpha 64 it
      // gives 191 and stays paper.
      const unsigned level = (luma * alpha + 255u * (255u - alpha)) / 255u;
      // The dot at x = 10 lands in byte 1 under the mask 0x20.
      if (level < kPaperLevel) row[x >> 3] |= static_cast<std::uint8_t>(0x80u >> (x & 7));
    }
  }
  return StickerRaster(width, height, std::move(bits));
}

// Does no bounds check; x and y must lie inside the picture.
bool StickerRaster::ink(int x, int y) const {
  return ((*bytes_)[rowBytes(width_) * y + (x >> 3)] & (0x80u >> (x & 7))) != 0;
}

StickerRaster StickerRaster::fitCanvas(int width, int height) const {
  if (width == width_ && height == height_) return *this;
  if (!rasterSizeAllowed(width, height)) throw InvalidArgumentError("ขนาดภาพป้ายไม่ถูกต้อง");
  const size_t fromRow = rowBytes(width_);
  const size_t toRow = rowBytes(width);
  std::vector<std::uint8_t> out(toRow * height, 0);
  const auto& source = *bytes_;
  for (int y = 0; y < height_; ++y) {
    const std::uint8_t* row = source.data() + fromRow * y;
    for (size_t b = 0; b < fromRow; ++b) {
      // Labels are mostly paper, so blank bytes are skipped whole.
      if (row[b] == 0) continue;
      for (int bit = 0; bit < 8; ++bit) {
        if ((row[b] & (0x80u >> bit)) == 0) continue;
        const int x = static_cast<int>(b * 8) + bit;
        // Bits past the width are padding, not ink, and must not trigger the error below.
        if (x >= width_) break;
        // Blank areas may be cut off, but losing a single ink dot refuses the whole picture.
        if (x >= width || y >= height) throw StateError("ข้อมูลป้ายเกินขนาดที่ตั้งไว้ — ไม่พิมพ์ภาพที่ถูกตัด");
        out[toRow * y + (x >> 3)] |= static_cast<std::uint8_t>(0x80u >> (x & 7));
      }
    }
  }
  return StickerRaster(width, height, std::move(out));
}

}  // namespace tamberlo
