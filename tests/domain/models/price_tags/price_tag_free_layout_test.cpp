/*
 * Checks where fields land on a tag when the form stores no box for them, and how stored boxes
 * replace those defaults. defaults() picks between two schemes by the form's layout: a weighted
 * vertical stack, or the hot sale geometry computed in millimetres and turned into fractions of
 * the tag. resolve() starts from the defaults and overlays the form's stored boxes.
 */
#include "domain/models/price_tags/price_tag_free_layout.hpp"

#include <gtest/gtest.h>

#include "domain/models/price_tags/price_tag_hot_sale_layout.hpp"

namespace tamberlo {
namespace {

using F = PriceTagField;

struct ExpectedBox {
  F field;
  double x, y, width, height;
};

// Compares the boxes by position, so the sequence of entries is checked as well as the geometry.
// The size assertion returns early from this helper, which keeps the loop from indexing past a
// shorter list.
void expectBoxes(const PriceTagBoxes& boxes, const std::vector<ExpectedBox>& expected, double tolerance) {
  ASSERT_EQ(boxes.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    const auto& e = expected[i];
    SCOPED_TRACE(toName(e.field));
    EXPECT_EQ(boxes.entries[i].first, e.field);
    const auto& box = boxes.entries[i].second;
    EXPECT_NEAR(box.x, e.x, tolerance);
    EXPECT_NEAR(box.y, e.y, tolerance);
    EXPECT_NEAR(box.width, e.width, tolerance);
    EXPECT_NEAR(box.height, e.height, tolerance);
  }
}

// Margins of .04 leave .92 of the height to share. The visible weights 1, 2, 3, 1 and 3 add up to
// 10, so shopName gets .092 and price .276, and the stack ends at .684 + .276 = .96. Category is
// hidden: it gets a nominal height of .1 at the current position without advancing it, so
// productName starts at the same .132.
TEST(PriceTagFreeLayout, DefaultFormStacksVisibleFieldsByWeight) {
  expectBoxes(PriceTagFreeLayout::defaults(PriceTagFormConfig{}, 50, 30),
              {{F::shopName, .04, .04, .92, .092},
               {F::category, .04, .132, .92, .1},
               {F::productName, .04, .132, .92, .184},
               {F::price, .04, .316, .92, .276},
               {F::unit, .04, .592, .92, .092},
               {F::barcode, .04, .684, .92, .276}},
              1e-12);
}

TEST(PriceTagFreeLayout, StackFollowsTheResolvedOrder) {
  const auto form = PriceTagFormConfig{}.copyWith({.fieldOrder = std::vector<F>{F::price, F::price}});
  const auto boxes = PriceTagFreeLayout::defaults(form, 50, 30);
  EXPECT_EQ(boxes.entries[0].first, F::price);
  EXPECT_NEAR(boxes.entries[0].second.y, .04, 1e-12);
  EXPECT_NEAR(boxes.entries[1].second.y, .316, 1e-12);  // shopName after price (.04 + .276)
}

// Nothing visible means nothing advances the stack, so the six boxes overlap at the top margin.
// They still exist, so a field that is shown later has a box.
TEST(PriceTagFreeLayout, AllHiddenFieldsAreTenthHighAtTheTop) {
  PriceTagFormConfig form;
  for (F f : kPriceTagFields) form = form.withVisibility(f, false);
  const auto boxes = PriceTagFreeLayout::defaults(form, 50, 30);
  ASSERT_EQ(boxes.size(), 6u);
  for (const auto& [field, box] : boxes.entries) {
    EXPECT_DOUBLE_EQ(box.y, .04) << toName(field);
    EXPECT_DOUBLE_EQ(box.height, .1) << toName(field);
  }
}

// The entries come in the hot sale layout's own sequence, not in declaration order. The expected
// numbers are rounded to four decimals, hence the wider tolerance.
TEST(PriceTagFreeLayout, HotSaleBoxesFor50x30) {
  const auto form = PriceTagFormConfig{}.copyWith({.layout = PriceTagLayoutStyle::hotSale});
  expectBoxes(PriceTagFreeLayout::defaults(form, 50, 30),
              {{F::shopName, .3869, .0478, .5844, .1356},
               {F::productName, .0287, .2046, .9426, .1266},
               {F::barcode, .0487, .3758, .4714, .5531},
               {F::price, .5528, .3524, .4185, .5997},
               {F::category, .05, .3, .4, .1},
               {F::unit, .65, .85, .25, .08}},
              1e-4);
}

// A tag of size zero must not let a division produce NaN or an outside position: a NaN would fail
// these comparisons too. The 1e-12 allows for rounding in the sums.
TEST(PriceTagFreeLayout, HotSaleBoxesStayInsideATinyTag) {
  const auto form = PriceTagFormConfig{}.copyWith({.layout = PriceTagLayoutStyle::hotSale});
  for (const auto& [field, box] : PriceTagFreeLayout::defaults(form, 0, 0).entries) {
    EXPECT_GE(box.x, 0) << toName(field);
    EXPECT_LE(box.x + box.width, 1 + 1e-12) << toName(field);
    EXPECT_LE(box.y + box.height, 1 + 1e-12) << toName(field);
  }
}

// Stored boxes take effect even though freeLayout is left false here, so resolve() does not look
// at that flag. The stored x of .9 comes out as .5 because the box is .5 wide.
TEST(PriceTagFreeLayout, ResolveOverridesOnlyStoredFields) {
  PriceTagBoxes stored;
  stored.set(F::price, PriceTagFieldBox{.9, .2, .5, .3});
  const auto form = PriceTagFormConfig{}.copyWith({.fieldBoxes = stored});
  const auto defaults = PriceTagFreeLayout::defaults(form, 50, 30);
  const auto resolved = PriceTagFreeLayout::resolve(form, 50, 30);
  ASSERT_EQ(resolved.size(), 6u);
  for (F f : kPriceTagFields) {
    if (f == F::price) continue;
    EXPECT_DOUBLE_EQ(resolved.find(f)->y, defaults.find(f)->y) << toName(f);
    EXPECT_DOUBLE_EQ(resolved.find(f)->height, defaults.find(f)->height) << toName(f);
  }
  const auto* price = resolved.find(F::price);
  EXPECT_DOUBLE_EQ(price->x, .5);
  EXPECT_DOUBLE_EQ(price->y, .2);
  EXPECT_DOUBLE_EQ(price->width, .5);
  EXPECT_DOUBLE_EQ(price->height, .3);
}

TEST(PriceTagHotSaleLayout, Geometry) {
  const PriceTagHotSaleLayout layout{50, 30};
  // 47.13 mm is the content width of a 50 mm tag, .9426 of it, as the product name box above
  // shows. The barcode and price widths add up to 46.495, which is .635 short of it. Divided by
  // the tag size these give the fractions above: 20.92275 / 50 is about .4185 for price.
  EXPECT_NEAR(layout.reservedHeaderWidthMm(), 47.13 * .38 - .635, 1e-9);
  EXPECT_NEAR(layout.headerHeightMm(), 4.0695, 1e-9);
  EXPECT_NEAR(layout.nameHeightMm(), 3.7982, 1e-9);
  EXPECT_NEAR(layout.barcodeWidthMm(), 25.57225, 1e-9);
  EXPECT_NEAR(layout.priceWidthMm(), 20.92275, 1e-9);
}

}  // namespace
}  // namespace tamberlo
