/*
 * Covers the shop's product: its JSON form, equality, copying and unit price. The JSON tests
 * compare an empty product with one whose fields are all filled in, which shows keys or values
 * lost on either path. Equality deliberately skips several fields, so the round trip also compares
 * fields and the final text directly. The price tests run a table of tiers through
 * productUnitPrice, then check how promotions rank against tiers and the list price.
 */
#include "domain/models/catalog/product.hpp"

#include <gtest/gtest.h>

#include "domain/models/common/json_error.hpp"

namespace tamberlo {
namespace {

using Json = nlohmann::ordered_json;

// Returns the top-level keys in stored order, which for ordered_json is insertion order.
std::vector<std::string> keysOf(const Json& json) {
  std::vector<std::string> keys;
  for (const auto& item : json.items()) keys.push_back(item.key());
  return keys;
}

// Every field is given a value so that a dropped one shows up. The three flags that default to
// true, earnPoints, trackStock and showOnCashier, are therefore false here. The tiers run from 10
// down to 5 to reveal any sorting during reading or writing. A new field belongs here too, or the
// round trip will not exercise it.
Product fullProduct() {
  return {
      .id = "p_1a2b3c4d",
      .storeId = "0812345678",
      .name = "น้ำดื่ม",
      .price = 145,
      .cost = 100.5,
      .barcodes = {"8850000000008", "W1"},
      .categoryId = "c_water",
      .categoryName = "น้ำ",
      .unit = "แพ็ค",
      .stock = 12.25,
      .imageUrl = "data:image/png;base64,AAAA",
      .source = "ร้านส่ง",
      .hasVat = true,
      .hasTaxInvoice = true,
      .vatExempt = true,
      .enableWholesale = true,
      .enablePromo = true,
      .promoPrice = 140,
      .earnPoints = false,
      .trackStock = false,
      .lowStockAlert = true,
      .customQty = true,
      .openPrice = true,
      .showOnCashier = false,
      .consignment = true,
      .online = true,
      .featured = true,
      .noPromo = true,
      .byWeight = true,
      .wholesaleTiers = {{.minQty = 10, .price = 138}, {.minQty = 5, .price = 142}},
      .packOfId = "p_piece",
      .breakPackId = "p_crate",
      .packQty = 6,
      .sortOrder = 3,
      .expiresAt = DateTime::local(2026, 12, 31),
      .updatedAt = DateTime::utc(2026, 3, 5, 10, 15, 0, 250),
  };
}

TEST(ProductJsonTest, EmptyMapGivesDefaults) {
  // An empty object is a valid product: even id and name may be missing and become empty text.
  Product p = Product::fromJson(Json::object());
  EXPECT_EQ(p.id, "");
  EXPECT_EQ(p.storeId, "");
  EXPECT_EQ(p.name, "");
  EXPECT_EQ(p.price, 0);
  EXPECT_EQ(p.stock, 0);
  EXPECT_EQ(p.unit, "ชิ้น");
  EXPECT_TRUE(p.earnPoints);
  EXPECT_TRUE(p.trackStock);
  EXPECT_TRUE(p.showOnCashier);
  EXPECT_FALSE(p.hasVat || p.hasTaxInvoice || p.vatExempt || p.enableWholesale || p.enablePromo || p.lowStockAlert ||
               p.customQty || p.openPrice || p.consignment || p.online || p.featured || p.noPromo || p.byWeight);
  EXPECT_TRUE(p.barcodes.empty());
  EXPECT_TRUE(p.wholesaleTiers.empty());
  EXPECT_EQ(p.categoryId, std::nullopt);
  EXPECT_EQ(p.expiresAt, std::nullopt);
}

TEST(ProductJsonTest, WritesEveryKeyInOrderWithNulls) {
  // The written order is part of the format. The same list is expected for an empty and a full
  // product, so no key depends on its value.
  const std::vector<std::string> expected = {
      "id",          "storeId",       "name",          "price",           "cost",        "barcodes",
      "categoryId",  "categoryName",  "unit",          "stock",           "imageUrl",    "source",
      "hasVat",      "hasTaxInvoice", "vatExempt",     "enableWholesale", "enablePromo", "promoPrice",
      "earnPoints",  "trackStock",    "lowStockAlert", "customQty",       "openPrice",   "showOnCashier",
      "consignment", "online",        "featured",      "noPromo",         "byWeight",    "wholesaleTiers",
      "packOfId",    "breakPackId",   "packQty",       "sortOrder",       "expiresAt",   "updatedAt",
  };
  Json empty = Product{}.toJson();
  EXPECT_EQ(keysOf(empty), expected);
  // Unset optional values are written as null rather than left out.
  for (const char* key :
       {"categoryId", "categoryName", "imageUrl", "source", "packOfId", "breakPackId", "expiresAt", "updatedAt"}) {
    EXPECT_TRUE(empty[key].is_null()) << key;
  }
  // Amounts are doubles and keep a decimal even at zero, while sortOrder is an integer and does
  // not.
  EXPECT_EQ(empty["price"].dump(), "0.0");
  EXPECT_EQ(empty["sortOrder"].dump(), "0");
  EXPECT_EQ(keysOf(fullProduct().toJson()), expected);
}

TEST(ProductJsonTest, RoundTripKeepsEveryField) {
  Product p = fullProduct();
  Json written = p.toJson();
  EXPECT_EQ(written["price"].dump(), "145.0");
  EXPECT_EQ(written["wholesaleTiers"].dump(), R"([{"minQty":10.0,"price":138.0},{"minQty":5.0,"price":142.0}])");
  Product back = Product::fromJson(written);
  // This check alone would miss a lost barcode, unit or tier, since == skips them. The following
  // lines compare those directly.
  EXPECT_EQ(back, p);
  EXPECT_EQ(back.barcodes, p.barcodes);
  EXPECT_EQ(back.unit, p.unit);
  EXPECT_EQ(back.wholesaleTiers, p.wholesaleTiers);
  EXPECT_EQ(back.categoryId, p.categoryId);
  EXPECT_EQ(back.imageUrl, p.imageUrl);
  EXPECT_TRUE(back.online && back.noPromo && back.byWeight);
  // Comparing the text of a second write covers every written key, including ones that == ignores.
  EXPECT_EQ(back.toJson().dump(), written.dump());
}

TEST(ProductJsonTest, UnitIsTrimmedOrDefaulted) {
  struct Case {
    Json unit;
    std::string expected;
  };
  // Trimming goes beyond ASCII: the third case starts with an ideographic space and ends with a
  // no-break space, both given as UTF-8 bytes. A unit that is blank after trimming gets the
  // default, as null does.
  const Case cases[] = {{"   ", "ชิ้น"}, {"  แพ็ค ", "แพ็ค"}, {"\xE3\x80\x80กล่อง\xC2\xA0", "กล่อง"}, {nullptr, "ชิ้น"}};
  for (const auto& c : cases) {
    EXPECT_EQ(Product::fromJson({{"unit", c.unit}}).unit, c.expected) << c.unit.dump();
  }
}

TEST(ProductJsonTest, BarcodesTakeTheTextFormAndDropEmptyOnes) {
  // The number becomes its text and the empty entry is dropped, but a single space stays because
  // entries are not trimmed.
  Product p = Product::fromJson(Json::parse(R"({"barcodes":[8850000000008,"","abc"," "]})"));
  EXPECT_EQ(p.barcodes, (std::vector<std::string>{"8850000000008", "abc", " "}));
}

TEST(ProductJsonTest, TiersAreReadOnlyFromAListOfMaps) {
  // Anything other than a list reads as no tiers instead of failing the product.
  for (const char* text : {R"({"wholesaleTiers":{"minQty":1}})", R"({"wholesaleTiers":5})", R"({"wholesaleTiers":"x"})",
                           R"({"wholesaleTiers":null})"}) {
    EXPECT_TRUE(Product::fromJson(Json::parse(text)).wholesaleTiers.empty()) << text;
  }
  // The bare 7 is skipped without shifting the rest, and the tier without minQty starts at 0. A
  // tier's own values are still strict: minQty given as text throws.
  Product p = Product::fromJson(Json::parse(R"({"wholesaleTiers":[{"minQty":6,"price":110},7,{"price":99}]})"));
  EXPECT_EQ(p.wholesaleTiers, (std::vector<WholesaleTier>{{6, 110}, {0, 99}}));
}

TEST(ProductJsonTest, DatesAreTolerantAndSortOrderTruncates) {
  // Unlike in many other fields, a number for updatedAt does not throw but leaves the date unset.
  // sortOrder drops its fraction, so 12.9 gives 12 and not 13.
  Product p = Product::fromJson(Json::parse(R"({"expiresAt":"no date","updatedAt":20260101,"sortOrder":12.9})"));
  EXPECT_EQ(p.expiresAt, std::nullopt);
  EXPECT_EQ(p.updatedAt, std::nullopt);
  EXPECT_EQ(p.sortOrder, 12);
  EXPECT_EQ(Product::fromJson({{"expiresAt", ""}}).expiresAt, std::nullopt);
}

TEST(ProductJsonTest, WrongTypesFailTheRead) {
  for (const char* text :
       {R"({"price":"10"})", R"({"name":5})", R"({"hasVat":1})", R"({"barcodes":"885"})", R"({"categoryId":3})",
        R"({"unit":true})", R"({"sortOrder":"1"})", R"({"wholesaleTiers":[{"minQty":"6"}]})"}) {
    EXPECT_THROW(Product::fromJson(Json::parse(text)), JsonTypeError) << text;
  }
}

TEST(ProductEqualityTest, DisplayFieldsTakeNoPart) {
  const Product base = fullProduct();
  Product other = base;
  // All of these differ from base at once, yet the two must be equal and share a hash. Code that
  // detects changes through == will not notice edits to these fields.
  other.barcodes = {"other"};
  other.categoryId = "c_x";
  other.categoryName = "x";
  other.unit = "ขวด";
  other.imageUrl = std::nullopt;
  other.online = !base.online;
  other.noPromo = !base.noPromo;
  other.byWeight = !base.byWeight;
  other.wholesaleTiers = {};
  EXPECT_EQ(other, base);
  EXPECT_EQ(other.hash(), base.hash());

  // Applies one change to a fresh copy of base, so each check isolates a single field and earlier
  // changes cannot mask it.
  auto differs = [&](auto change) {
    Product changed = base;
    change(changed);
    return !(changed == base);
  };
  EXPECT_TRUE(differs([](Product& p) { p.stock += 1; }));
  EXPECT_TRUE(differs([](Product& p) { p.source = std::nullopt; }));
  EXPECT_TRUE(differs([](Product& p) { p.featured = !p.featured; }));
  EXPECT_TRUE(differs([](Product& p) { p.breakPackId = "p_other"; }));
  EXPECT_TRUE(differs([](Product& p) { p.updatedAt = std::nullopt; }));
}

TEST(ProductCopyWithTest, OnlyTheNullableFieldsCanBeCleared) {
  const Product base = fullProduct();
  // These arguments are optionals of optionals: an outer value holding an empty inner one means
  // clear the field.
  Product cleared = base.copyWith({.imageUrl = std::optional<std::string>(),
                                   .source = std::optional<std::string>(),
                                   .packOfId = std::optional<std::string>(),
                                   .breakPackId = std::optional<std::string>(),
                                   .expiresAt = std::optional<DateTime>()});
  EXPECT_EQ(cleared.imageUrl, std::nullopt);
  EXPECT_EQ(cleared.source, std::nullopt);
  EXPECT_EQ(cleared.packOfId, std::nullopt);
  EXPECT_EQ(cleared.breakPackId, std::nullopt);
  EXPECT_EQ(cleared.expiresAt, std::nullopt);

  // A plain nullopt empties the outer optional, which means not given, so the old value stays.
  // categoryId therefore cannot be cleared this way.
  Product kept = base.copyWith({.categoryId = std::nullopt, .imageUrl = std::nullopt});
  EXPECT_EQ(kept.categoryId, base.categoryId);
  EXPECT_EQ(kept.imageUrl, base.imageUrl);

  Product changed = base.copyWith({.categoryId = "c_new", .stock = 1.5, .imageUrl = std::optional<std::string>("x")});
  EXPECT_EQ(changed.stock, 1.5);
  EXPECT_EQ(changed.categoryId, "c_new");
  EXPECT_EQ(changed.imageUrl, "x");
  // Copying does not refresh updatedAt; a caller that wants a new time has to pass or set it.
  EXPECT_EQ(changed.updatedAt, base.updatedAt);
  EXPECT_EQ(changed.id, base.id);
}

// One row of the price table. The name becomes part of the test name, so it has to be unique and
// use only characters GoogleTest accepts there.
struct PriceCase {
  const char* name;
  std::vector<WholesaleTier> tiers;
  // Has no influence on the result: SwitchOffDoesNotGate expects the tier price with this set to
  // false.
  bool enableWholesale;
  // Decides whether tiers are looked at; when false, the list price applies despite matching
  // tiers.
  bool wholesaleMode;
  double qty;
  double expected;
};

class ProductUnitPriceTest : public testing::TestWithParam<PriceCase> {};

TEST_P(ProductUnitPriceTest, ChoosesTierPromoOrListPrice) {
  const PriceCase& c = GetParam();
  // The list price is 145 in every row and no tier uses it, so an expected 145 means that no tier
  // was chosen.
  Product p{.price = 145, .enableWholesale = c.enableWholesale, .wholesaleTiers = c.tiers};
  EXPECT_DOUBLE_EQ(productUnitPrice(p, c.wholesaleMode, c.qty), c.expected);
}

// With tiers 12 at 100 and 6 at 110, the largest minQty reached wins, whatever the list order. A
// quantity below all tiers still gets the smallest tier: 5 pays 110, not 145. A tiny shortfall is
// forgiven: 11.9999999995 misses 12 by 5e-10 and pays 100, while 11.99999999 misses it by 1e-8 and
// pays 110. Of two tiers with the same minQty, the one listed later wins.
INSTANTIATE_TEST_SUITE_P(
    Tiers, ProductUnitPriceTest,
    testing::Values(PriceCase{"BelowOnlyTierTakesIt", {{10, 138}}, true, true, 1, 138},
                    PriceCase{"AtOnlyTier", {{10, 138}}, true, true, 10, 138},
                    PriceCase{"BelowAllTakesSmallestAfterSort", {{12, 100}, {6, 110}}, true, true, 5, 110},
                    PriceCase{"AtSmallerTier", {{12, 100}, {6, 110}}, true, true, 6, 110},
                    PriceCase{"WithinTolerance", {{12, 100}, {6, 110}}, true, true, 11.9999999995, 100},
                    PriceCase{"JustOutsideTolerance", {{12, 100}, {6, 110}}, true, true, 11.99999999, 110},
                    PriceCase{"AtLargerTier", {{12, 100}, {6, 110}}, true, true, 12, 100},
                    PriceCase{"EqualTiersTakeTheLater", {{6, 110}, {6, 105}}, true, true, 6, 105},
                    PriceCase{"SwitchOffDoesNotGate", {{6, 110}}, false, true, 6, 110},
                    PriceCase{"ModeOffIgnoresTiers", {{6, 110}}, true, false, 6, 145},
                    PriceCase{"ModeOnWithoutTiers", {}, true, true, 6, 145}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ProductUnitPriceRulesTest, PromoPriceAppliesOnlyAboveZero) {
  // A promotion price of 0 counts as not set; otherwise the product would be sold for nothing.
  Product zero{.price = 150, .enablePromo = true, .promoPrice = 0};
  EXPECT_EQ(productUnitPrice(zero, false, 1), 150);
  // The promotion replaces the list price even when it is higher; the lower of the two is not
  // picked.
  Product above{.price = 150, .enablePromo = true, .promoPrice = 160};
  EXPECT_EQ(productUnitPrice(above, false, 1), 160);
  Product off{.price = 150, .enablePromo = false, .promoPrice = 120};
  EXPECT_EQ(productUnitPrice(off, false, 1), 150);
  // Tiers outrank the promotion in wholesale mode, giving 110. Outside it the tier is ignored and
  // the promotion gives 120.
  Product tiered{.price = 150, .enablePromo = true, .promoPrice = 120, .wholesaleTiers = {{1, 110}}};
  EXPECT_EQ(productUnitPrice(tiered, true, 1), 110);
  EXPECT_EQ(productUnitPrice(tiered, false, 1), 120);
}

}  // namespace
}  // namespace tamberlo
