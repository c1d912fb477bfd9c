/*
 * Pins down how a cart line is stored, compared, classified, priced and built from a product. The
 * JSON tests start from fullLine(), read or write it, and compare key order through keysOf() with
 * kAlwaysWritten. Equality covers only part of the fields, so the round trip checks the remaining
 * ones separately. The last tests cover the values fromProduct picks for price, barcode and VAT.
 */
#include "domain/models/sale/cart_line.hpp"

#include <gtest/gtest.h>

#include <regex>

#include "domain/models/common/json_error.hpp"

namespace tamberlo {
namespace {

using Json = nlohmann::ordered_json;

// Keys come back in document order because Json is ordered_json, so comparing the result also
// checks the order of writing.
std::vector<std::string> keysOf(const Json& json) {
  std::vector<std::string> keys;
  for (const auto& item : json.items()) keys.push_back(item.key());
  return keys;
}

// These keys are written even when the line has no value for them, in which case the value is
// null. The order matters to the tests below.
const std::vector<std::string> kAlwaysWritten = {
    "lineId",           "productId",  "name",     "unitPrice", "qty",       "unit",
    "barcode",          "categoryId", "byWeight", "discount",  "listPrice", "vatExempt",
    "serviceVatAmount", "unitCost",   "imageUrl",
};

// Sets every field away from its default, including those toJson writes conditionally. Tests that
// change or remove one field start from this line.
CartLine fullLine() {
  return {
      .lineId = "l1",
      .productId = "p_1",
      .name = "น้ำ",
      .unitPrice = 10,
      .qty = 1.5,
      .unit = "ขวด",
      .barcode = "885",
      .categoryId = "c_water",
      .byWeight = true,
      .discount = 2,
      .listPrice = 12,
      .vatExempt = true,
      .serviceVatAmount = 0.7,
      .unitCost = 6,
      .costBasisUnitPrice = 9,
      .imageUrl = "img",
      .packOfId = "p_piece",
      .packQty = 6,
  };
}

TEST(CartLineJsonTest, MinimalLineReadsDefaultsAndWritesTheFixedKeys) {
  CartLine line =
      CartLine::fromJson(Json::parse(R"({"lineId":"l1","productId":"p_1","name":"x","unitPrice":10,"qty":2})"));
  // The stored text has no unit, so reading fills in the default unit text.
  EXPECT_EQ(line.unit, "ชิ้น");
  EXPECT_EQ(line.qty, 2.0);
  EXPECT_EQ(line.discount, 0);
  EXPECT_EQ(line.unitCost, 0);
  EXPECT_EQ(line.packQty, 0);
  EXPECT_FALSE(line.byWeight);
  EXPECT_FALSE(line.vatExempt);
  EXPECT_EQ(line.listPrice, std::nullopt);

  Json written = line.toJson();
  EXPECT_EQ(keysOf(written), kAlwaysWritten);
  // Amounts are held as doubles, so the integer 10 in the input is written back as 10.0.
  EXPECT_EQ(written["unitPrice"].dump(), "10.0");
  EXPECT_EQ(written["qty"].dump(), "2.0");
  for (const char* key : {"barcode", "categoryId", "listPrice", "serviceVatAmount", "imageUrl"}) {
    EXPECT_TRUE(written[key].is_null()) << key;
  }
}

TEST(CartLineJsonTest, FullLineWritesConditionalKeysInPlace) {
  std::vector<std::string> expected = kAlwaysWritten;
  // costBasisUnitPrice belongs just before imageUrl, the last of the fixed keys, so it is inserted
  // one place before the end. The two pack keys then follow imageUrl.
  expected.insert(expected.end() - 1, "costBasisUnitPrice");
  expected.insert(expected.end(), {"packOfId", "packQty"});
  Json written = fullLine().toJson();
  EXPECT_EQ(keysOf(written), expected);

  CartLine back = CartLine::fromJson(written);
  EXPECT_EQ(back, fullLine());
  // Equality ignores unit, barcode, categoryId, byWeight and listPrice, so the comparison above
  // would pass even if they were lost. They have to be checked one by one.
  EXPECT_EQ(back.unit, "ขวด");
  EXPECT_EQ(back.barcode, "885");
  EXPECT_EQ(back.categoryId, "c_water");
  EXPECT_TRUE(back.byWeight);
  EXPECT_EQ(back.listPrice, 12);
  EXPECT_EQ(back.toJson().dump(), written.dump());
}

TEST(CartLineJsonTest, PackQtyIsWrittenOnlyAboveZero) {
  // Zero and negative quantities are both left out when writing, so -1 does not survive a round
  // trip: it reads back as 0.
  for (double packQty : {0.0, -1.0}) {
    CartLine line = fullLine();
    line.packQty = packQty;
    Json written = line.toJson();
    EXPECT_FALSE(written.contains("packQty")) << packQty;
    EXPECT_EQ(CartLine::fromJson(written).packQty, 0);
  }
}

TEST(CartLineJsonTest, WrongTypesAndMissingRequiredKeysFail) {
  const Json base = fullLine().toJson();
  struct Case {
    const char* key;
    Json value;
  };
  // Optional fields are lenient only about absence. A listPrice of "12" or a barcode of 885 throws
  // instead of being converted or dropped, and null is refused for the required name and
  // unitPrice.
  const Case cases[] = {
      {"qty", "2"},      {"byWeight", 1},     {"unitPrice", nullptr}, {"lineId", 5},       {"name", nullptr},
      {"discount", "0"}, {"listPrice", "12"}, {"barcode", 885},       {"vatExempt", "no"}, {"packOfId", false},
      {"unit", 1},
  };
  for (const auto& c : cases) {
    // A fresh copy for each case leaves exactly one wrong value, so a throw can only come from
    // that key.
    Json bad = base;
    bad[c.key] = c.value;
    EXPECT_THROW(CartLine::fromJson(bad), JsonTypeError) << c.key;
  }
  Json missing = base;
  missing.erase("productId");
  EXPECT_THROW(CartLine::fromJson(missing), JsonTypeError);
  EXPECT_THROW(CartLine::fromJson(Json::array()), JsonTypeError);
}

TEST(CartLineEqualityTest, DisplayFieldsTakeNoPart) {
  const CartLine base = fullLine();
  CartLine other = base;
  // These five fields can differ while the lines still count as equal, so code that compares lines
  // to detect a change will not notice them.
  other.barcode = std::nullopt;
  other.unit = "ชิ้น";
  other.categoryId = "c_other";
  other.byWeight = false;
  other.listPrice = std::nullopt;
  EXPECT_EQ(other, base);
  // Equal lines must have equal hashes, so hash() has to leave out the same fields as the
  // comparison.
  EXPECT_EQ(other.hash(), base.hash());

  CartLine changed = base;
  // serviceVatAmount and imageUrl do take part in equality, and a missing value differs from a
  // present one.
  changed.serviceVatAmount = std::nullopt;
  EXPECT_NE(changed, base);
  changed = base;
  changed.imageUrl = std::nullopt;
  EXPECT_NE(changed, base);
}

TEST(CartLineKindTest, PrefixesDecideTheKind) {
  struct Case {
    const char* productId;
    bool service;
    bool fee;
  };
  // The prefix must stand at the start, include the underscore and match in case: "p_svc_1", "svc"
  // and "SVC_x" are all ordinary lines. "svc_fee_transfer" carries the longer prefix, so it is
  // both a service and a fee.
  const Case cases[] = {
      {"svc_transfer", true, false}, {"svc_fee_transfer", true, true},
      {"p_svc_1", false, false},     {"_delivery", false, false},
      {"svc", false, false},         {"SVC_x", false, false},
  };
  for (const auto& c : cases) {
    CartLine line{.productId = c.productId};
    EXPECT_EQ(line.isShopService(), c.service) << c.productId;
    EXPECT_EQ(line.isServiceFee(), c.fee) << c.productId;
  }
}

TEST(CartLineTest, LineAmountAndCopyWith) {
  CartLine line = fullLine();
  // The discount is taken once from the whole line, not from each unit: 10 * 1.5 - 2 = 13.
  EXPECT_DOUBLE_EQ(line.lineAmount(), 13);
  // Fields not named in the argument keep their old values. The new amount is 20 * 3 - 1 = 59.
  CartLine changed = line.copyWith({.unitPrice = 20, .qty = 3, .discount = 1, .listPrice = 25});
  EXPECT_DOUBLE_EQ(changed.lineAmount(), 59);
  EXPECT_EQ(changed.listPrice, 25);
  EXPECT_EQ(changed.costBasisUnitPrice, line.costBasisUnitPrice);
  EXPECT_EQ(changed.lineId, line.lineId);
  EXPECT_EQ(changed.barcode, line.barcode);
}

TEST(CartLineFromProductTest, CopiesTheProductForOneUnit) {
  Product product{.id = "p_1",
                  .name = "โค้ก",
                  .price = 20,
                  .cost = 12,
                  .barcodes = {"111", "222"},
                  .categoryId = "c_drink",
                  .unit = "ขวด",
                  .imageUrl = "img",
                  .hasVat = true,
                  .enablePromo = true,
                  .promoPrice = 18,
                  .byWeight = true,
                  .packOfId = "p_0",
                  .packQty = 6};
  CartLine line = CartLine::fromProduct(product, std::nullopt, false);
  // The pattern is that of a random UUID: the third group starts with 4 for the version and the
  // fourth with 8, 9, a or b for the variant.
  EXPECT_TRUE(
      std::regex_match(line.lineId, std::regex("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}")));
  EXPECT_EQ(line.productId, "p_1");
  EXPECT_EQ(line.name, "โค้ก");
  // With the promotion enabled the line sells at 18, while listPrice below keeps the normal price
  // of 20.
  EXPECT_EQ(line.unitPrice, 18);
  EXPECT_EQ(line.qty, 1);
  EXPECT_EQ(line.discount, 0);
  EXPECT_EQ(line.unit, "ขวด");
  // No barcode was passed in, so the first of the product's two barcodes is used.
  EXPECT_EQ(line.barcode, "111");
  EXPECT_EQ(line.categoryId, "c_drink");
  EXPECT_TRUE(line.byWeight);
  EXPECT_EQ(line.listPrice, 20);
  EXPECT_EQ(line.unitCost, 12);
  EXPECT_FALSE(line.vatExempt);
  EXPECT_EQ(line.imageUrl, "img");
  EXPECT_EQ(line.packOfId, "p_0");
  EXPECT_EQ(line.packQty, 6);
  EXPECT_EQ(line.serviceVatAmount, std::nullopt);
  EXPECT_EQ(line.costBasisUnitPrice, std::nullopt);
  // Each call makes a new lineId, so the same product added twice gives two distinct lines.
  EXPECT_NE(CartLine::fromProduct(product, std::nullopt, false).lineId, line.lineId);
}

TEST(CartLineFromProductTest, BarcodeAndVatRules) {
  // A product without VAT gives an exempt line even though its own vatExempt is false.
  Product plain{.id = "p_1", .hasVat = false, .vatExempt = false};
  CartLine noBarcode = CartLine::fromProduct(plain, std::nullopt, false);
  EXPECT_EQ(noBarcode.barcode, std::nullopt);
  EXPECT_TRUE(noBarcode.vatExempt);

  // Here hasVat is true, so the exemption comes from vatExempt alone. The barcode passed in,
  // "999", wins over the product's "111".
  Product exempt{.id = "p_1", .barcodes = {"111"}, .hasVat = true, .vatExempt = true};
  CartLine given = CartLine::fromProduct(exempt, "999", false);
  EXPECT_EQ(given.barcode, "999");
  EXPECT_TRUE(given.vatExempt);
}

TEST(CartLineFromProductTest, WholesaleModePricesOneUnit) {
  // The tier's first number, 10, does not keep a line of one unit from getting its price of 138
  // when the wholesale flag is set. Without the flag the price stays 145.
  Product product{.price = 145, .wholesaleTiers = {{10, 138}}};
  EXPECT_EQ(CartLine::fromProduct(product, std::nullopt, true).unitPrice, 138);
  EXPECT_EQ(CartLine::fromProduct(product, std::nullopt, false).unitPrice, 145);
}

}  // namespace
}  // namespace tamberlo
