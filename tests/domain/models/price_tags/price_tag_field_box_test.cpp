/*
 * Checks the boxes that place price tag fields, held as fractions of the tag. A stored box passes
 * from fromJson through bounding, which keeps it within the 0 to 1 square, and toJson writes it
 * back. PriceTagBoxes then keeps such boxes per field in insertion order, and field names convert
 * to and from the enum by exact spelling.
 */
#include "domain/models/price_tags/price_tag_field_box.hpp"

#include <cmath>

#include <gtest/gtest.h>

namespace tamberlo {
namespace {

using Json = nlohmann::ordered_json;

// One stored box and the result expected from it. The name becomes the test's suffix, so it must
// be unique and use only letters, digits and underscores.
struct BoxCase {
  const char* name;
  Json stored;
  double x, y, width, height;
};

class PriceTagFieldBoxRead : public testing::TestWithParam<BoxCase> {};

TEST_P(PriceTagFieldBoxRead, TakesNumbersAndBoundsThem) {
  const auto& c = GetParam();
  const auto box = PriceTagFieldBox::fromJson(c.stored);
  EXPECT_DOUBLE_EQ(box.x, c.x);
  EXPECT_DOUBLE_EQ(box.y, c.y);
  EXPECT_DOUBLE_EQ(box.width, c.width);
  EXPECT_DOUBLE_EQ(box.height, c.height);
}

// Size is settled before position: with width .5, x may be at most 1 - .5 = .5, so .9 moves to .5.
// A width of 2 is cut to 1, which leaves only x = 0. Sizes below .04 are raised to .04. A value of
// the wrong type takes that member's default and does not throw.
INSTANTIATE_TEST_SUITE_P(
    Cases, PriceTagFieldBoxRead,
    testing::Values(BoxCase{"empty", Json::object(), 0, 0, .3, .15},
                    BoxCase{"x_pushed_in", {{"x", 0.9}, {"width", 0.5}}, .5, 0, .5, .15},
                    BoxCase{"too_wide", {{"x", 0.3}, {"width", 2}}, 0, 0, 1, .15},
                    BoxCase{"too_thin", {{"width", 0.01}, {"height", 0}}, 0, 0, .04, .04},
                    BoxCase{"integers", {{"x", 0}, {"y", 1}, {"width", 1}, {"height", 1}}, 0, 0, 1, 1},
                    BoxCase{
                        "wrong_types", {{"x", "0.5"}, {"y", true}, {"width", nullptr}, {"height", {1}}}, 0, 0, .3, .15},
                    BoxCase{"negative", {{"x", -1}, {"y", -0.2}}, 0, 0, .3, .15}),
    [](const auto& info) { return std::string(info.param.name); });

// Non-finite values are replaced by the member's default, not clamped to the nearest limit: a
// width of -INFINITY gives .3, not the minimum .04.
TEST(PriceTagFieldBox, BoundedReplacesNonFiniteValues) {
  const auto box = PriceTagFieldBox{NAN, INFINITY, -INFINITY, NAN}.bounded();
  EXPECT_DOUBLE_EQ(box.x, 0);
  EXPECT_DOUBLE_EQ(box.y, 0);
  EXPECT_DOUBLE_EQ(box.width, .3);
  EXPECT_DOUBLE_EQ(box.height, .15);
}

TEST(PriceTagFieldBox, WritesItsNumbersInOrder) {
  EXPECT_EQ((PriceTagFieldBox{.25, 0.5, 0.25, 0.125}.toJson().dump()),
            R"({"x":0.25,"y":0.5,"width":0.25,"height":0.125})");
  // A NaN member is left out of the JSON entirely, so reading the text back would give x its
  // default of 0.
  EXPECT_EQ((PriceTagFieldBox{NAN, 0, 1, 1}.toJson().dump()), R"({"y":0.0,"width":1.0,"height":1.0})");
}

TEST(PriceTagBoxes, SetReplacesInPlaceOrAppends) {
  PriceTagBoxes boxes;
  boxes.set(PriceTagField::price, {});
  boxes.set(PriceTagField::shopName, {});
  // The second set for price overwrites the box but keeps its place at index 0, ahead of shopName.
  boxes.set(PriceTagField::price, PriceTagFieldBox{.1, .1, .5, .5});
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes.entries[0].first, PriceTagField::price);
  EXPECT_DOUBLE_EQ(boxes.find(PriceTagField::price)->width, .5);
  EXPECT_EQ(boxes.find(PriceTagField::unit), nullptr);
}

TEST(PriceTagField, NamesMatchExactly) {
  EXPECT_EQ(priceTagFieldFromName("productName"), PriceTagField::productName);
  EXPECT_EQ(priceTagFieldFromName("ProductName"), std::nullopt);
  EXPECT_STREQ(toName(PriceTagField::barcode), "barcode");
}

}  // namespace
}  // namespace tamberlo
