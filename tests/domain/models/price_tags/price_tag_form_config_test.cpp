/*
 * Checks the stored form of a price tag: which fields show, in what order, with what rotation, and
 * where their boxes sit. fromJson is forgiving in some places and strict in others, and the tests
 * fix which is which. copyWith and withVisibility build changed copies, while resolvedFieldOrder
 * derives a complete order from a stored one that may be partial or repeated. Order of entries
 * matters throughout, for both field lists and JSON keys.
 */
#include "domain/models/price_tags/price_tag_form_config.hpp"

#include <gtest/gtest.h>

#include "domain/models/common/json_error.hpp"

namespace tamberlo {
namespace {

using Json = nlohmann::ordered_json;
using F = PriceTagField;
using Order = std::vector<PriceTagField>;

// The six fields in declaration order. This is the default order, and also the order in which
// fields missing from a stored list are appended.
const Order kDeclared = {F::shopName, F::category, F::productName, F::price, F::unit, F::barcode};

TEST(PriceTagFormConfig, NullAndEmptyGiveTheDefaultForm) {
  // A null value is accepted and reads the same as an empty object, so a form that was never
  // stored needs no special handling by the caller.
  for (const Json& json : {Json(nullptr), Json::object()}) {
    const auto form = PriceTagFormConfig::fromJson(json);
    EXPECT_FALSE(form.freeLayout);
    EXPECT_TRUE(form.fieldBoxes.empty());
    EXPECT_EQ(form.layout, PriceTagLayoutStyle::standard);
    EXPECT_EQ(form.align, PriceTagAlign::left);
    EXPECT_EQ(form.rotation, PriceTagRotation::degree0);
    EXPECT_EQ(form.fieldOrder, kDeclared);
    EXPECT_EQ(form.resolvedFieldOrder(), kDeclared);
    EXPECT_FALSE(form.showCategory);
    EXPECT_FALSE(form.showBorder);
    EXPECT_TRUE(form.showBahtSign);
    EXPECT_TRUE(form.showOriginalPrice);
  }
}

// fieldOrder holds what was stored, minus elements that are not field names, and toJson writes it
// back with its repeats. resolvedFieldOrder is the cleaned view: price, price, barcode becomes
// price, barcode, then the four unnamed fields in declaration order, so every field occurs once.
TEST(PriceTagFormConfig, FieldOrderKeepsRepeatsAndSkipsTheRest) {
  const auto form = PriceTagFormConfig::fromJson({{"fieldOrder", {"price", "price", "sku", 3, nullptr, "barcode"}}});
  EXPECT_EQ(form.fieldOrder, (Order{F::price, F::price, F::barcode}));
  EXPECT_EQ(form.resolvedFieldOrder(),
            (Order{F::price, F::barcode, F::shopName, F::category, F::productName, F::unit}));
  EXPECT_EQ(form.toJson()["fieldOrder"].dump(), R"(["price","price","barcode"])");

  // An empty list, a value that is not a list, and a list with no recognised name all fall back to
  // the full default order without throwing.
  for (const Json& order : {Json::array(), Json("price"), Json{{"a", 1}}, Json{"Price"}}) {
    EXPECT_EQ(PriceTagFormConfig::fromJson({{"fieldOrder", order}}).fieldOrder, kDeclared) << order.dump();
  }
}

TEST(PriceTagFormConfig, RotationByDegrees) {
  struct Case {
    Json stored;
    PriceTagRotation rotation;
  };
  // A number is matched by value, so 90.0 works like 90. An angle such as 45 is not rounded to a
  // quarter turn but falls back to 0, and so do text and null.
  const Case cases[] = {{90.0, PriceTagRotation::degree90}, {270, PriceTagRotation::degree270},
                        {180, PriceTagRotation::degree180}, {45, PriceTagRotation::degree0},
                        {"90", PriceTagRotation::degree0},  {nullptr, PriceTagRotation::degree0}};
  for (const auto& c : cases) {
    EXPECT_EQ(PriceTagFormConfig::fromJson({{"rotation", c.stored}}).rotation, c.rotation) << c.stored.dump();
  }
  EXPECT_EQ(degrees(PriceTagRotation::degree270), 270);
  // A quarter turn exchanges the tag's width and height; a half turn leaves them as they are.
  EXPECT_TRUE(swapsAxes(PriceTagRotation::degree90));
  EXPECT_FALSE(swapsAxes(PriceTagRotation::degree180));
}

TEST(PriceTagFormConfig, FieldBoxesKeepOnlyFieldObjects) {
  const auto form = PriceTagFormConfig::fromJson(
      {{"fieldBoxes",
        {{"unit", {{"x", 0.9}, {"width", 0.5}}}, {"sku", {{"x", 0.1}}}, {"price", 5}, {"shopName", Json::object()}}}});
  ASSERT_EQ(form.fieldBoxes.size(), 2u);
  // Read in field declaration order, whatever the stored order.
  EXPECT_EQ(form.fieldBoxes.entries[0].first, F::shopName);
  EXPECT_EQ(form.fieldBoxes.entries[1].first, F::unit);
  // Boxes are bounded on reading: with width .5, the stored x of .9 becomes 1 - .5 = .5.
  EXPECT_DOUBLE_EQ(form.fieldBoxes.find(F::unit)->x, .5);
  EXPECT_TRUE(PriceTagFormConfig::fromJson({{"fieldBoxes", {1, 2}}}).fieldBoxes.empty());
}

// freeLayout treats a value of the wrong type as false, but the show flags, layout and align throw
// on one. An unknown layout name is still text, so it falls back to standard rather than throwing.
TEST(PriceTagFormConfig, FlagsAndNamesReadStrictly) {
  EXPECT_TRUE(PriceTagFormConfig::fromJson({{"freeLayout", true}}).freeLayout);
  EXPECT_FALSE(PriceTagFormConfig::fromJson({{"freeLayout", "true"}}).freeLayout);
  EXPECT_EQ(PriceTagFormConfig::fromJson({{"layout", "HotSale"}}).layout, PriceTagLayoutStyle::standard);
  EXPECT_EQ(PriceTagFormConfig::fromJson({{"align", "center"}}).align, PriceTagAlign::center);
  EXPECT_FALSE(PriceTagFormConfig::fromJson({{"showBarcodeText", false}}).showBarcodeText);
  for (const Json& bad :
       {Json{{"layout", 1}}, Json{{"align", false}}, Json{{"showPrice", "yes"}}, Json{{"showBahtSign", 0}}}) {
    EXPECT_THROW(PriceTagFormConfig::fromJson(bad), JsonTypeError) << bad.dump();
  }
}

// Boxes are written in insertion order, price first, but read in declaration order, so the form
// read back holds shopName first. That is why its JSON can differ in key order from the first one.
TEST(PriceTagFormConfig, RoundTripWritesBoundedBoxesAndDegrees) {
  PriceTagBoxes boxes;
  boxes.set(F::price, PriceTagFieldBox{.5, .5, .5, .25});
  boxes.set(F::shopName, PriceTagFieldBox{.9, 0, .5, .15});  // bounded on writing
  // Members not named here keep the values of the default form, such as showUnit and
  // showOriginalPrice, which appear as true in the dump.
  const auto form = PriceTagFormConfig{}.copyWith({.freeLayout = true,
                                                   .fieldBoxes = boxes,
                                                   .layout = PriceTagLayoutStyle::priceFocus,
                                                   .align = PriceTagAlign::right,
                                                   .rotation = PriceTagRotation::degree90,
                                                   .fieldOrder = Order{F::price, F::shopName},
                                                   .showCategory = true,
                                                   .showBorder = true,
                                                   .showBahtSign = false});
  const Json json = form.toJson();
  EXPECT_EQ(json.dump(),
            R"({"freeLayout":true,"fieldBoxes":{"price":{"x":0.5,"y":0.5,"width":0.5,"height":0.25},)"
            R"("shopName":{"x":0.5,"y":0.0,"width":0.5,"height":0.15}},"layout":"priceFocus","align":"right",)"
            R"("rotation":90,"fieldOrder":["price","shopName"],"showShopName":true,"showProductName":true,)"
            R"("showPrice":true,"showUnit":true,"showBarcode":true,"showBarcodeText":true,"showCategory":true,)"
            R"("showOriginalPrice":true,"showBorder":true,"showBahtSign":false})");
  const auto back = PriceTagFormConfig::fromJson(json);
  EXPECT_EQ(back.rotation, PriceTagRotation::degree90);
  EXPECT_EQ(back.layout, PriceTagLayoutStyle::priceFocus);
  EXPECT_DOUBLE_EQ(back.fieldBoxes.find(F::shopName)->x, .5);
  EXPECT_EQ(back.toJson()["showBahtSign"], false);
}

// withVisibility returns a changed copy and leaves its source alone, so a caller must use the
// result. Category is the field that starts hidden, which makes it the one where showing has an
// effect.
TEST(PriceTagFormConfig, VisibilityPairsEachFieldWithItsFlag) {
  const PriceTagFormConfig form;
  const auto shown = form.withVisibility(F::category, true);
  EXPECT_TRUE(shown.showCategory);
  EXPECT_TRUE(shown.isVisible(F::category));
  EXPECT_EQ(shown.showShopName, form.showShopName);
  EXPECT_EQ(shown.showBorder, form.showBorder);

  for (F field : kDeclared) {
    const auto hidden = PriceTagFormConfig{}.withVisibility(field, false);
    for (F other : kDeclared) {
      // Hiding one field must leave the other five at their default visibility. This catches a
      // field wired to another field's flag.
      EXPECT_EQ(hidden.isVisible(other), other == field ? false : form.isVisible(other));
    }
  }
  EXPECT_FALSE(PriceTagFormConfig{}.withVisibility(F::unit, false).showUnit);
  // showBarcodeText has no field of its own, so it stays set when price is hidden.
  EXPECT_TRUE(PriceTagFormConfig{}.withVisibility(F::price, false).showBarcodeText);
}

}  // namespace
}  // namespace tamberlo
