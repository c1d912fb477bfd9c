/*
 * Checks how a one-bit label picture is made from RGBA pixels and moved to another canvas size.
 * StickerRaster::fromRgba lays each pixel over white paper, takes its luma and marks a dot as ink
 * below 160; the dots are packed eight to a byte, each row starting on a new byte. The constructor
 * takes rows already packed that way. fitCanvas may add or drop paper, but it throws rather than
 * lose an ink dot.
 */
#include "services/print/stickers/sticker_raster.hpp"

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "core/shell_errors.hpp"

namespace tamberlo {
namespace {

std::vector<std::uint8_t> onePixel(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) {
  return {r, g, b, a};
}

struct ThresholdCase {
  const char* what;
  std::array<std::uint8_t, 4> rgba;
  bool ink;
};

TEST(StickerRasterTest, ThresholdCompositesOverPaperAndCutsBelow160) {
  // The cases sit on both sides of the cut: luma 159 is ink and 160 is paper. Alpha is applied
  // before the cut, so black that is transparent enough turns into paper, and a fully transparent
  // pixel is paper whatever its colour.
  const ThresholdCase cases[] = {
      {"transparent black is paper", {0, 0, 0, 0}, false},
      {"transparent anything is paper", {12, 200, 7, 0}, false},
      {"opaque luma 159 is ink", {159, 159, 159, 255}, true},
      {"opaque luma 160 is paper", {160, 160, 160, 255}, false},
      {"opaque grey 128 is ink", {128, 128, 128, 255}, true},
      {"opaque white is paper", {255, 255, 255, 255}, false},
      // luma (299 * 255) / 1000 = 76: pure red is ink.
      {"opaque red is ink", {255, 0, 0, 255}, true},
      // black at alpha 96: (0 * 96 + 255 * 159) / 255 = 159.
      {"black at alpha 96 is ink", {0, 0, 0, 96}, true},
      // black at alpha 95: (255 * 160) / 255 = 160.
      {"black at alpha 95 is paper", {0, 0, 0, 95}, false},
  };
  for (const auto& c : cases) {
    const auto raster = StickerRaster::fromRgba(1, 1, c.rgba);
    EXPECT_EQ(raster.ink(0, 0), c.ink) << c.what;
    // A single dot lands in the top bit of its byte, so ink gives 0x80; the other seven bits are
    // padding.
    EXPECT_EQ(raster.bytes(), std::vector<std::uint8_t>{static_cast<std::uint8_t>(c.ink ? 0x80 : 0)}) << c.what;
  }
}

TEST(StickerRasterTest, LeftmostDotIsTheHighBitAndPaddingStaysClear) {
  // Ten dots: ink at 0, 7, 8 and 9.
  std::vector<std::uint8_t> rgba(10 * 4, 255);
  // Clears only the colour bytes. Alpha keeps its 255, so these dots are opaque black on opaque
  // white.
  for (int x : {0, 7, 8, 9}) {
    rgba[x * 4] = rgba[x * 4 + 1] = rgba[x * 4 + 2] = 0;
  }
  const auto raster = StickerRaster::fromRgba(10, 1, rgba);
  EXPECT_EQ(raster.bytesPerRow(), 2);
  // Dots 0 and 7 give 0x80 + 0x01 = 0x81. Dots 8 and 9 are the top two bits of the second byte,
  // 0xC0, and its six unused bits stay zero.
  EXPECT_EQ(raster.bytes(), (std::vector<std::uint8_t>{0x81, 0xC0}));
}

TEST(StickerRasterTest, BadSizesAndBuffersAreRefusedWithTheirTexts) {
  // Returns the text of the refusal, or "accepted" when the call goes through, so both outcomes
  // compare as strings.
  const auto refusal = [](auto make) {
    try {
      make();
    } catch (const InvalidArgumentError& e) {
      return std::string(e.what());
    }
    return std::string("accepted");
  };
  const std::string badSize = "ขนาดภาพป้ายไม่ถูกต้อง";
  const std::string badInput = "ข้อมูลภาพป้ายไม่ครบ";
  EXPECT_EQ(refusal([] { StickerRaster(0, 1, {}); }), badSize);
  EXPECT_EQ(refusal([] { StickerRaster(1, 0, {}); }), badSize);
  // Nine dots need two bytes a row and only one is given.
  EXPECT_EQ(refusal([] { StickerRaster(9, 1, {0}); }), badSize);
  EXPECT_EQ(refusal([] { StickerRaster(4000, 4001, {}); }), badSize);
  // 4000 dots pack into 500 bytes a row, so 4000 rows take 2,000,000 bytes; a raster of this size
  // is still accepted.
  EXPECT_EQ(refusal([] { StickerRaster(4000, 4000, std::vector<std::uint8_t>(500 * 4000)); }), "accepted");
  // Two pixels need eight bytes and four are given. fromRgba answers with its own text, also for
  // the zero width below, where the constructor would give the size text.
  EXPECT_EQ(refusal([] { StickerRaster::fromRgba(2, 1, onePixel(0, 0, 0, 255)); }), badInput);
  EXPECT_EQ(refusal([] { StickerRaster::fromRgba(0, 1, {}); }), badInput);
  EXPECT_EQ(refusal([] { StickerRaster::fromRgba(4001, 4000, {}); }), badInput);
}

TEST(StickerRasterTest, FitCanvasKeepsEveryInkDotOrRefuses) {
  // 12 × 3 with ink at (1, 1) and (9, 2).
  std::vector<std::uint8_t> rows(2 * 3, 0);
  // 0x40 is the second bit from the left: dot 1 in a row's first byte and dot 8 + 1 = 9 in its
  // second.
  rows[1 * 2 + 0] = 0x40;
  rows[2 * 2 + 1] = 0x40;
  const StickerRaster raster(12, 3, rows);

  const StickerRaster same = raster.fitCanvas(12, 3);
  // Compares addresses, not contents: the result must share the same buffer instead of holding an
  // equal copy.
  EXPECT_EQ(same.bytes().data(), raster.bytes().data()) << "its own size answers the raster itself";

  // Seventeen dots need three bytes a row instead of two, so the rows have to be copied one by one
  // to new offsets; one block copy would shift the ink.
  const StickerRaster larger = raster.fitCanvas(17, 4);
  ASSERT_EQ(larger.bytesPerRow(), 3);
  std::vector<std::uint8_t> expected(3 * 4, 0);
  expected[1 * 3 + 0] = 0x40;
  expected[2 * 3 + 1] = 0x40;
  EXPECT_EQ(larger.bytes(), expected) << "anchored top-left, paper around";

  // Columns 10 and 11 go and the ink in column 9 stays. The row is still two bytes long, so the
  // bytes do not change.
  const StickerRaster paperCut = raster.fitCanvas(10, 3);
  EXPECT_EQ(paperCut.bytes(), (std::vector<std::uint8_t>{0, 0, 0x40, 0, 0, 0x40})) << "only paper columns dropped";

  // Width 9 keeps columns 0 to 8 and would lose the dot at column 9; height 2 would lose the one
  // in row 2.
  for (const auto& [w, h] : {std::pair{9, 3}, std::pair{12, 2}}) {
    try {
      raster.fitCanvas(w, h);
      ADD_FAILURE() << w << "×" << h << " cut ink off";
    } catch (const StateError& e) {
      EXPECT_STREQ(e.what(), "ข้อมูลป้ายเกินขนาดที่ตั้งไว้ — ไม่พิมพ์ภาพที่ถูกตัด");
    }
  }
}

}  // namespace
}  // namespace tamberlo
