/*
 * Paints glyphs into small white images and examines what they leave there, then checks how a chip
 * makes room for a glyph and gives it back. One helper paints the picture and another gathers its
 * ink, so the drawing test only compares the totals and the whole pictures. The chip test works
 * from size hints and label geometry instead.
 */
#include "ui/icons/pos_glyphs.hpp"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <set>

#include "tests/support/widget_harness.hpp"
#include "ui/controls/pos_chip.hpp"
#include "ui/text/elided_label.hpp"

namespace tamberlo {
namespace {

// The glyph drawn alone in an opaque white 48 × 48 square, its box inset by 8.
QImage drawn(PosGlyph glyph, QColor color = QColor(200, 20, 40)) {
  QImage image(48, 48, QImage::Format_ARGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  paintGlyph(painter, glyph, QRectF(8, 8, 32, 32), color);
  return image;
}

// Totals of one scan. The outside pixels are counted in pixels too, and fullColour turns true at
// the first pixel of the exact colour.
struct Inked {
  int pixels = 0;
  int outside = 0;
  bool fullColour = false;
};

// Relies on the white background: whatever is not exactly white counts as ink, including
// half-covered edge pixels, and a glyph painted in white would count as nothing.
Inked inkOf(const QImage& image, QColor color) {
  Inked ink;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const QColor c = image.pixelColor(x, y);
      if (c == Qt::white) continue;
      ++ink.pixels;
      // With the box at 8 to 39, ink on pixel 7 or 40 is still accepted and ink on 6 or 41 is not.
      if (x < 7 || y < 7 || x > 40 || y > 40) ++ink.outside;
      if (c == color) ink.fullColour = true;
    }
  }
  return ink;
}

TEST(PosGlyphsTest, EachIconDrawsInItsColourInsideItsBoxAndNoTwoAlike) {
  const std::vector<PosGlyph> glyphs{PosGlyph::arrowUpward, PosGlyph::arrowDownward, PosGlyph::arrowForward,
                                     PosGlyph::bin,         PosGlyph::sparkle,       PosGlyph::schedule,
                                     PosGlyph::sortByAlpha, PosGlyph::payments,      PosGlyph::sell,
                                     PosGlyph::inventory,   PosGlyph::ruler,         PosGlyph::close};
  const QColor color(200, 20, 40);
  std::set<QByteArray> seen;
  for (PosGlyph glyph : glyphs) {
    const QImage image = drawn(glyph, color);
    const Inked ink = inkOf(image, color);
    SCOPED_TRACE(int(glyph));
    EXPECT_GT(ink.pixels, 40) << "draws something";
    EXPECT_EQ(ink.outside, 0) << "stays in its box";
    EXPECT_TRUE(ink.fullColour) << "in the colour asked";
    // Two glyphs that give the same bytes make the second insert report false, and the trace above
    // tells which glyph that was.
    EXPECT_TRUE(seen.insert(QByteArray(reinterpret_cast<const char*>(image.constBits()), image.sizeInBytes())).second)
        << "looks like another icon";
  }
}

TEST(PosGlyphsTest, AChipTakesAnIconLaterAndGivesItsRoomBackWithout) {
  testing::testApplication();
  PosChip chip("ชื่อ");
  chip.show();
  const int plain = chip.sizeHint().width();
  chip.resize(chip.sizeHint());

  chip.setGlyph(PosGlyph::arrowUpward);
  EXPECT_EQ(chip.glyph(), PosGlyph::arrowUpward);
  const int withIcon = chip.sizeHint().width();
  EXPECT_GT(withIcon, plain + 18) << "room for the icon";
  // The hint alone does not move the label; the chip has to be given its new size before the
  // label's position is read.
  chip.resize(chip.sizeHint());
  const int iconLeft = chip.label()->geometry().left();
  EXPECT_GT(iconLeft, 30) << "the label moves behind the icon";

  chip.setGlyph(PosGlyph::arrowDownward);
  EXPECT_EQ(chip.sizeHint().width(), withIcon) << "one icon for another keeps the size";

  chip.setGlyph(std::nullopt);
  EXPECT_EQ(chip.sizeHint().width(), plain);
  chip.resize(chip.sizeHint());
  EXPECT_LT(chip.label()->geometry().left(), iconLeft - 18) << "and back to the chip's edge";
}

}  // namespace
}  // namespace tamberlo
