/*
 * Takes one chip through no icon, an icon, a different icon and none again, and checks its size
 * hint and label position at each stage. Later checks compare with widths and offsets measured
 * earlier, so the order of the steps matters.
 */
#include "ui/controls/pos_chip.hpp"

#include <gtest/gtest.h>

#include "tests/support/widget_harness.hpp"
#include "ui/text/elided_label.hpp"

namespace tamberlo {
namespace {

TEST(PosChipTest, AChipTakesAnIconLaterAndGivesItsRoomBackWithout) {
  testing::testApplication();
  PosChip chip("ชื่อ");
  chip.show();
  const int plain = chip.sizeHint().width();
  chip.resize(chip.sizeHint());

  chip.setGlyph(MaterialIcon("arrow_upward"));
  EXPECT_EQ(chip.glyph(), MaterialIcon("arrow_upward"));
  const int withIcon = chip.sizeHint().width();
  EXPECT_GT(withIcon, plain + 18) << "room for the icon";
  // The label's position is read from its laid-out geometry, so the chip must take on the new hint
  // first.
  chip.resize(chip.sizeHint());
  const int iconLeft = chip.label()->geometry().left();
  EXPECT_GT(iconLeft, 30) << "the label moves behind the icon";

  chip.setGlyph(MaterialIcon("arrow_downward"));
  EXPECT_EQ(chip.sizeHint().width(), withIcon) << "one icon for another keeps the size";

  chip.setGlyph(std::nullopt);
  EXPECT_EQ(chip.sizeHint().width(), plain);
  chip.resize(chip.sizeHint());
  EXPECT_LT(chip.label()->geometry().left(), iconLeft - 18) << "and back to the chip's edge";
}

}  // namespace
}  // namespace tamberlo
