/*
 * Tests how ids of one shop's products and categories, spelled with either of two hashes, are
 * matched to each other. Helpers build the web spelling by hand, stableKelmoProductId and
 * stableKelmoCategoryId give the native one, and a KelmoLayoutAliases made from the present
 * categories and products maps between them. Its lookups then translate single ids, shelf orders
 * and the category order.
 */
#include "services/catalog/kelmo_layout_aliases.hpp"

#include <gtest/gtest.h>

#include "domain/models/common/build_settings.hpp"

namespace tamberlo {
namespace {

const std::string& partnerShop() { return buildSettings().partnerShopCode; }

// An empty barcode leaves the list empty instead of holding a blank one, so the product is known
// by its name.
Product aliasProduct(std::string id, std::string barcode, std::string name = "สินค้า") {
  Product p;
  p.id = std::move(id);
  p.storeId = partnerShop();
  p.name = std::move(name);
  if (!barcode.empty()) p.barcodes = {std::move(barcode)};
  return p;
}

// The key must carry its prefix, "b:" before a barcode or "n:" before a name; category keys below
// are the bare name.
std::string webProductId(const std::string& key) {
  return "p_kelmo_" + partnerShop() + "_" + kelmoHex(KelmoLayoutAliases::webHash(key));
}
std::string webCategoryId(const std::string& name) {
  return "c_kelmo_" + partnerShop() + "_" + kelmoHex(KelmoLayoutAliases::webHash(name));
}

TEST(KelmoLayoutAliases, HashesRunOverUtf16UnitsAndPrintWithoutLeadingZeros) {
  struct Case {
    std::string text;
    uint32_t native;
    uint32_t web;
  };
  // The two hashes agree on the empty text and on a single unit, and differ on the longer texts.
  // The emoji is one character but two UTF-16 units, so it belongs to the longer ones.
  for (const Case& c : std::vector<Case>{{"", 0x0, 0x0},
                                         {"a", 0xa2e9442, 0xa2e9442},
                                         {"b:8850999000001", 0x64a4159, 0x13884c28},
                                         {"n:ไข่ไก่เบอร์ 2", 0x32e051f0, 0xbb7a693},
                                         {"เครื่องดื่ม", 0xc6cb342, 0x100130b2},
                                         {"😀", 0x1c28937a, 0xdb7a37a}}) {
    EXPECT_EQ(KelmoLayoutAliases::nativeHash(c.text), c.native) << c.text;
    EXPECT_EQ(KelmoLayoutAliases::webHash(c.text), c.web) << c.text;
  }
  EXPECT_EQ(kelmoHex(0x64a4159), "64a4159");
  EXPECT_EQ(kelmoHex(0), "0");
  // Input is trimmed and a barcode wins over the name: this gives the native hash of
  // "b:8850999000001" from the table, and the next line, without a barcode, that of the "n:" key.
  EXPECT_EQ(stableKelmoProductId(" 8850999000001 ", "x", partnerShop()), "p_kelmo_" + partnerShop() + "_64a4159");
  EXPECT_EQ(stableKelmoProductId("", " ไข่ไก่เบอร์ 2 ", partnerShop()), "p_kelmo_" + partnerShop() + "_32e051f0");
}

TEST(KelmoLayoutAliases, ThePartnerShopIsKnownByItsTrimmedCode) {
  EXPECT_TRUE(isKelmoSession("  " + partnerShop() + " "));
  EXPECT_FALSE(isKelmoSession("0891112222", partnerShop()));
  EXPECT_FALSE(isKelmoSession(std::nullopt));
}

TEST(KelmoLayoutAliases, BothSpellingsFindThePresentIdAndAContestedAliasFindsNeither) {
  const std::string key = "b:8850999000001";
  const std::string web = webProductId(key);
  const std::string native = stableKelmoProductId("8850999000001", "", partnerShop());
  const std::vector<Product> products = {
      aliasProduct(web, "8850999000001"),
      aliasProduct(stableKelmoProductId("", "ชื่อซ้ำ", partnerShop()), "", "ชื่อซ้ำ"),
      aliasProduct(webProductId("n:ชื่อซ้ำ"), "", " ชื่อซ้ำ "),
      aliasProduct("p_other", "111"),
  };
  const KelmoLayoutAliases aliases({}, products, partnerShop());
  // The present product carries the web id, so productId leads there from either spelling, while
  // canonicalProductId answers the native one even though no product here holds it.
  EXPECT_EQ(aliases.productId(native), web);
  EXPECT_EQ(aliases.productId(web), web);
  EXPECT_EQ(aliases.canonicalProductId(web), native);
  const std::string contested = stableKelmoProductId("", "ชื่อซ้ำ", partnerShop());
  EXPECT_EQ(aliases.productId(contested), contested) << "claimed by two present products";
  // An id the aliases do not know comes back unchanged.
  EXPECT_EQ(aliases.productId("p_other"), "p_other");
}

TEST(KelmoLayoutAliases, AnotherShopMapsNothing) {
  const std::string web = webProductId("b:8850999000001");
  const KelmoLayoutAliases aliases({}, std::vector<Product>{aliasProduct(web, "8850999000001")}, "0891112222");
  EXPECT_TRUE(aliases.empty());
  EXPECT_EQ(aliases.productId(stableKelmoProductId("8850999000001", "", partnerShop())),
            stableKelmoProductId("8850999000001", "", partnerShop()));
}

TEST(KelmoLayoutAliases, TheShelfOrderUnderTheCanonicalIdWinsOverItsAlias) {
  const std::string native = stableKelmoCategoryId(" เครื่องดื่ม ", partnerShop());
  const std::string web = webCategoryId("เครื่องดื่ม");
  const std::vector<Category> categories = {{native, partnerShop(), "เครื่องดื่ม", 10}};
  const std::string p1 = stableKelmoProductId("8850001", "", partnerShop());
  const std::string p2 = stableKelmoProductId("8850002", "", partnerShop());
  const KelmoLayoutAliases aliases(
      categories, std::vector<Product>{aliasProduct(p1, "8850001"), aliasProduct(p2, "8850002")}, partnerShop());
  EXPECT_EQ(aliases.categoryId(web), native);
  // Both keys mean one category, so one order remains. The native entry wins with p2 before p1,
  // and its third id is the web spelling of p2, already listed, so it is dropped.
  const auto orders = aliases.shelfOrders({{web, {p1, p2}}, {native, {p2, p1, webProductId("b:8850002")}}});
  ASSERT_EQ(orders.size(), 1u);
  EXPECT_EQ(orders.at(native), (std::vector<std::string>{p2, p1}));
  EXPECT_EQ(aliases.categoryOrder({web, native, "c_x"}), (std::vector<std::string>{native, "c_x"}));
}

}  // namespace
}  // namespace tamberlo
