/*
 * Checks button colours by drawing each button to an image and counting the pixels near a theme
 * colour. Counting suits text and outlines, which cover a small part of the button.
 */
#include "ui/controls/pos_buttons.hpp"

#include <gtest/gtest.h>

#include <QPushButton>

#include "tests/support/widget_harness.hpp"
#include "ui/theme/pos_colors.hpp"

namespace tamberlo {
namespace {

// How many pixels are drawn in (nearly) the given colour.
int pixelsOf(QPushButton& button, QRgb rgb) {
  button.resize(160, 48);
  // Applies the style before the picture is taken, as the button is never shown.
  button.ensurePolished();
  const QImage image = button.grab().toImage();
  const QColor want = QColor::fromRgba(rgb);
  int count = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const QColor c = image.pixelColor(x, y);
      // The three channel differences are added up: 8 + 8 + 7 = 23 still counts, 8 + 8 + 8 = 24
      // does not.
      if (std::abs(c.red() - want.red()) + std::abs(c.green() - want.green()) + std::abs(c.blue() - want.blue()) < 24) {
        ++count;
      }
    }
  }
  return count;
}

TEST(PosButtons, ADangerButtonIsRedOnlyWhileEnabled) {
  // A widget cannot be built before the application exists.
  testing::testApplication();
  for (PosButtonKind kind : {PosButtonKind::text, PosButtonKind::outlined}) {
    QPushButton button("ลบ");
    setPosButtonKind(&button, kind);
    setPosButtonDanger(&button);
    EXPECT_GT(pixelsOf(button, pos_colors::kDanger), 0) << int(kind);
    button.setEnabled(false);
    EXPECT_EQ(pixelsOf(button, pos_colors::kDanger), 0) << int(kind);
    EXPECT_GT(pixelsOf(button, pos_colors::kSlateDisabled), 0) << int(kind);
  }
}

TEST(PosButtons, ACheckedSegmentIsPaleRedOnlyWhileEnabled) {
  testing::testApplication();
  QPushButton button("บาท");
  setPosButtonKind(&button, PosButtonKind::outlined);
  setPosButtonSegment(&button);
  button.setChecked(true);
  EXPECT_GT(pixelsOf(button, pos_colors::kBrandPale), 0);
  // A checked segment shows both colours, the pale one and the full brand red.
  EXPECT_GT(pixelsOf(button, pos_colors::kBrand), 0);
  button.setEnabled(false);
  EXPECT_EQ(pixelsOf(button, pos_colors::kBrand), 0);
  EXPECT_GT(pixelsOf(button, pos_colors::kDisabledFill), 0);
}

}  // namespace
}  // namespace tamberlo
