/*
 * Checks the arithmetic of moving, resizing, nudging and resetting tag fields, with no widget
 * involved. Boxes are fractions of the tag, so expected values are fractions, or fractions times
 * 50 or 30 to give millimetres. An edit is built from a form and the tag's size, changed, and then
 * read back through box(), form() and selected().
 */
#include <gtest/gtest.h>

#include "domain/models/price_tags/price_tag_free_layout.hpp"
#include "features/admin/price_tags/price_tag_position_edit.hpp"

namespace tamberlo {
namespace {

constexpr double kEps = 1e-9;

// Only the price has a stored box. Its right edge is at 0.8 and its bottom at 0.7, so it can move
// 0.2 right and 0.3 down.
PriceTagFormConfig positionedForm() {
  PriceTagFormConfig form;
  PriceTagBoxes boxes;
  boxes.set(PriceTagField::price, {0.5, 0.5, 0.3, 0.2});
  form.fieldBoxes = boxes;
  return form;
}

TEST(PriceTagPositionEditTest, BoxesStayInsideTheTag) {
  struct Case {
    const char* what;
    PriceTagDelta delta;
    bool resize;
    PriceTagFieldBox expected;
  };
  // A move keeps the size and limits the corner: 0.5 + 0.9 stops at 1 - 0.3 = 0.7. A resize keeps
  // the corner and limits the size, between 0.04 and the room left, 1 - 0.5 = 0.5.
  const Case cases[] = {
      {"moved past the right edge", {0.9, 0}, false, {0.7, 0.5, 0.3, 0.2}},
      {"moved past the top edge", {0, -0.9}, false, {0.5, 0, 0.3, 0.2}},
      {"moved inside", {-0.1, 0.1}, false, {0.4, 0.6, 0.3, 0.2}},
      {"handle dragged up and left past the minimum", {-0.9, -0.9}, true, {0.5, 0.5, 0.04, 0.04}},
      {"handle dragged past the right and bottom", {0.9, 0.9}, true, {0.5, 0.5, 0.5, 0.5}},
  };
  for (const auto& c : cases) {
    PriceTagPositionEdit edit(positionedForm(), 50, 30);
    edit.change(PriceTagField::price, c.delta, c.resize);
    const PriceTagFieldBox box = edit.box(PriceTagField::price);
    EXPECT_NEAR(box.x, c.expected.x, kEps) << c.what;
    EXPECT_NEAR(box.y, c.expected.y, kEps) << c.what;
    EXPECT_NEAR(box.width, c.expected.width, kEps) << c.what;
    EXPECT_NEAR(box.height, c.expected.height, kEps) << c.what;
  }
}

TEST(PriceTagPositionEditTest, NudgesAreATenthOfAMillimetre) {
  PriceTagPositionEdit edit(positionedForm(), 50, 30);
  edit.select(PriceTagField::price);
  edit.nudge(1, 0);
  // Half of 50 mm is 25 mm, and one step adds 0.1 mm.
  EXPECT_NEAR(edit.box(PriceTagField::price).x * 50, 25.1, kEps);
  edit.nudge(0, -1);
  EXPECT_NEAR(edit.box(PriceTagField::price).y * 30, 14.9, kEps);
  // The move ends on the left edge, so the nudge after it has no room and x stays 0.
  edit.change(PriceTagField::price, {-1, 0});
  edit.nudge(-1, 0);
  EXPECT_NEAR(edit.box(PriceTagField::price).x, 0, kEps);
}

TEST(PriceTagPositionEditTest, StartsFreeWithEveryBoxAndResetsPerStyle) {
  // The smaller ratio wins: 928 / 50 is 18.56 but the height allows 12; with 300 the width allows
  // only 6.
  EXPECT_DOUBLE_EQ(PriceTagPositionEdit::scale(928, 50, 30), 12);
  EXPECT_DOUBLE_EQ(PriceTagPositionEdit::scale(300, 50, 30), 6);

  PriceTagPositionEdit untouched(PriceTagFormConfig{}, 50, 30);
  EXPECT_TRUE(untouched.form().freeLayout);
  EXPECT_EQ(untouched.form().fieldBoxes.entries.size(), 6u);
  EXPECT_EQ(untouched.selected(), PriceTagFormConfig{}.resolvedFieldOrder().front());

  for (const PriceTagLayoutStyle layout : {PriceTagLayoutStyle::hotSale, PriceTagLayoutStyle::compact}) {
    PriceTagFormConfig form = positionedForm();
    form.layout = layout;
    PriceTagPositionEdit edit(form, 50, 30);
    edit.select(PriceTagField::unit);
    edit.change(PriceTagField::price, {0.1, 0.1});
    edit.reset();
    const PriceTagBoxes defaults = PriceTagFreeLayout::defaults(edit.form(), 50, 30);
    ASSERT_NE(edit.form().fieldBoxes.find(PriceTagField::price), nullptr);
    EXPECT_NEAR(edit.box(PriceTagField::price).x, defaults.find(PriceTagField::price)->x, kEps);
    EXPECT_NEAR(edit.box(PriceTagField::price).y, defaults.find(PriceTagField::price)->y, kEps);
    EXPECT_EQ(edit.selected(), PriceTagField::unit);
  }

  PriceTagFormConfig hidden;
  hidden.showShopName = hidden.showProductName = hidden.showPrice = false;
  hidden.showUnit = hidden.showBarcode = hidden.showCategory = false;
  PriceTagPositionEdit none(hidden, 50, 30);
  // With no field shown there is no selection, and a nudge must cope with that.
  EXPECT_FALSE(none.selected());
  none.nudge(1, 0);
  EXPECT_TRUE(none.form().freeLayout);
}

}  // namespace
}  // namespace tamberlo
