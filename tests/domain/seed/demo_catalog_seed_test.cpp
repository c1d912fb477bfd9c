/*
 * Checks the demo catalogue seeded for a shop: twelve categories and two hundred products. The
 * first fifteen products are listed by hand and the rest are generated from their position, which
 * drives their id, name, price and barcodes. The fixture seeds both lists for one store with a
 * fixed clock. Tests address products by index, which makes their order part of the contract.
 * Generated products take updatedAt from the clock, while the hand-listed ones carry none.
 */
#include "domain/seed/demo_catalog_seed.hpp"

#include <gtest/gtest.h>

#include <set>

namespace tamberlo {
namespace {

const std::string kStore = "081234567820260305";

class DemoCatalogSeedTest : public ::testing::Test {
 protected:
  // Members are initialised in declaration order, so the clock has to stand before products, whose
  // seeding uses it.
  FixedClock clock{DateTime::local(2026, 3, 5, 9)};
  std::vector<Product> products = seedProducts(kStore, clock);
  std::vector<Category> categories = seedCategories(kStore);
};

TEST_F(DemoCatalogSeedTest, CategoriesInOrder) {
  // Sort orders run from 1 to 11, and the last category jumps to 99, which leaves room for others
  // before it.
  const std::tuple<const char*, const char*, int64_t> expected[] = {
      {"c_price", "ราคา", 1},    {"c_express", "ด่วน", 2},  {"c_gas", "แก๊ส", 3},      {"c_water", "น้ำดื่ม+น้ำแข็ง", 4},
      {"c_fresh", "ของสด", 5},   {"c_alcohol", "สุรา", 6},  {"c_smoke", "บุหรี่", 7},    {"c_snack", "ขนม", 8},
      {"c_drink", "เครื่องดื่ม", 9}, {"c_house", "ของใช้", 10}, {"c_rice", "ข้าวสาร", 11}, {"c_misc", "ทั่วไป", 99},
  };
  // Stops the test if the count is wrong, since the loop indexes expected[] by category position.
  ASSERT_EQ(categories.size(), 12u);
  for (size_t i = 0; i < categories.size(); ++i) {
    const auto& [id, name, sortOrder] = expected[i];
    EXPECT_EQ(categories[i], (Category{.id = id, .storeId = kStore, .name = name, .sortOrder = sortOrder}));
  }
}

TEST_F(DemoCatalogSeedTest, TwoHundredDistinctProductsInShelfOrder) {
  ASSERT_EQ(products.size(), 200u);
  std::set<std::string> ids;
  for (size_t i = 0; i < products.size(); ++i) {
    const auto& p = products[i];
    ids.insert(p.id);
    EXPECT_EQ(p.storeId, kStore);
    // Steps of ten, from 10 for the first product to 2000 for the last.
    EXPECT_EQ(p.sortOrder, static_cast<int64_t>(i + 1) * 10) << p.id;
    const auto category =
        std::find_if(categories.begin(), categories.end(), [&](const Category& c) { return c.id == p.categoryId; });
    // An assertion rather than an expectation, because the next line dereferences the iterator.
    ASSERT_NE(category, categories.end()) << p.id;
    EXPECT_EQ(p.categoryName, category->name) << p.id;
    EXPECT_TRUE(p.earnPoints && p.trackStock && p.showOnCashier) << p.id;
    EXPECT_FALSE(p.hasVat || p.hasTaxInvoice || p.vatExempt || p.enablePromo || p.lowStockAlert || p.customQty ||
                 p.openPrice || p.consignment || p.online || p.noPromo)
        << p.id;
    EXPECT_FALSE(p.imageUrl || p.source || p.packOfId || p.breakPackId || p.expiresAt) << p.id;
    EXPECT_EQ(p.promoPrice, 0);
    EXPECT_EQ(p.packQty, 0);
  }
  EXPECT_EQ(ids.size(), 200u);
  EXPECT_EQ(products.front().id, "p_ice5");
  EXPECT_EQ(products.back().id, "p_gen_199");
}

TEST_F(DemoCatalogSeedTest, FixedProductsAsListed) {
  struct Fixed {
    const char* id;
    const char* name;
    double price, cost;
    std::vector<std::string> barcodes;
    const char* category;
    const char* unit;
    double stock;
    bool featured;
  };
  // Rows stand in seed order, since products are matched by index and not looked up by id. They
  // fill positions 0 to 14.
  const Fixed expected[] = {
      {"p_ice5", "น้ำแข็ง 5 บาท", 5, 2, {"ice5"}, "c_water", "ก้อน", 388, true},
      {"p_ice10", "น้ำแข็ง 10 บาท", 10, 4, {"ice10"}, "c_water", "ก้อน", 210, true},
      {"p_water", "น้ำดื่ม 600ml", 7, 4, {"8850999111111", "water600"}, "c_water", "ชิ้น", 200, true},
      {"p_coke", "โค้กกระป๋อง 325ml", 15, 10, {"8851959132014", "coke325"}, "c_drink", "ชิ้น", 120, true},
      {"p_gas", "แก๊สหุงต้ม 15 กก.", 420, 380, {"gas15"}, "c_gas", "ถัง", 12, true},
      {"p_express_bag", "ถุงพลาสติกด่วน", 2, 0.5, {"bag_fast"}, "c_express", "ใบ", 500, true},
      {"p_beer", "เบียร์ช้างกระป๋อง", 55, 42, {"beer_chang"}, "c_alcohol", "ชิ้น", 36, false},
      {"p_smoke", "บุหรี่ กรองทิพย์", 75, 68, {"smoke_kt"}, "c_smoke", "ซอง", 8, false},
      {"p_lay", "เลย์ รสโนริสาหร่าย", 20, 14, {"8850718801011"}, "c_snack", "ชิ้น", 48, true},
      {"p_mama", "มาม่าต้มยำกุ้ง", 6, 4.5, {"8850180322100"}, "c_snack", "ชิ้น", 300, true},
      {"p_egg", "ไข่ไก่เบอร์ 2", 4.5, 3.2, {"egg2"}, "c_fresh", "ฟอง", 180, false},
      {"p_pork", "หมูสับ", 120, 95, {"pork_mince"}, "c_fresh", "กก.", 25, false},
      {"p_rice", "ข้าวหอมมะลิ 5กก.", 145, 120, {"8850030123456"}, "c_rice", "ถุง", 40, false},
      {"p_soap", "สบู่ก้อน", 25, 18, {"8850001112223"}, "c_house", "ชิ้น", 60, false},
      {"p_price_tag", "สินค้าติดป้ายราคา", 29, 18, {"price_tag"}, "c_price", "ชิ้น", 55, true},
  };
  for (size_t i = 0; i < std::size(expected); ++i) {
    const auto& e = expected[i];
    const auto& p = products[i];
    EXPECT_EQ(p.id, e.id);
    EXPECT_EQ(p.name, e.name) << e.id;
    EXPECT_EQ(p.price, e.price) << e.id;
    EXPECT_EQ(p.cost, e.cost) << e.id;
    EXPECT_EQ(p.barcodes, e.barcodes) << e.id;
    EXPECT_EQ(p.categoryId, e.category) << e.id;
    EXPECT_EQ(p.unit, e.unit) << e.id;
    EXPECT_EQ(p.stock, e.stock) << e.id;
    EXPECT_EQ(p.featured, e.featured) << e.id;
    // Among these rows, selling by weight is set for the pork alone, and wholesale for the rice
    // alone.
    EXPECT_EQ(p.byWeight, std::string(e.id) == "p_pork") << e.id;
    EXPECT_EQ(p.enableWholesale, std::string(e.id) == "p_rice") << e.id;
    EXPECT_EQ(p.updatedAt, std::nullopt) << e.id;
  }
  // Index 12 is p_rice. Its one tier has a price of 138 from 10 units, against the normal 145.
  EXPECT_EQ(products[12].wholesaleTiers, (std::vector<WholesaleTier>{{.minQty = 10, .price = 138}}));
}

TEST_F(DemoCatalogSeedTest, GeneratedProductsFollowTheirPosition) {
  struct Generated {
    int i;
    const char* name;
    const char* category;
    double price, cost, stock;
    bool featured;
  };
  // The name counts from one, so index 15 is labelled 16. The rows fit these rules: the category
  // is entry i % 12, the price 10 + i % 40, the cost 5 + i % 20 and the stock 50 + i % 100, with
  // multiples of 7 featured. For index 199 that gives entry 7 (c_snack), 49, 24 and 149.
  const Generated cases[] = {
      {15, "น้ำดื่ม+น้ำแข็ง ตัวอย่าง 16", "c_water", 25, 20, 65, false},
      {21, "ของใช้ ตัวอย่าง 22", "c_house", 31, 6, 71, true},
      {23, "ทั่วไป ตัวอย่าง 24", "c_misc", 33, 8, 73, false},
      {35, "ทั่วไป ตัวอย่าง 36", "c_misc", 45, 20, 85, true},
      {120, "ราคา ตัวอย่าง 121", "c_price", 10, 5, 70, false},
      {199, "ขนม ตัวอย่าง 200", "c_snack", 49, 24, 149, false},
  };
  for (const auto& c : cases) {
    const auto& p = products[c.i];
    const std::string index = std::to_string(c.i);
    EXPECT_EQ(p.id, "p_gen_" + index);
    EXPECT_EQ(p.name, c.name) << p.id;
    EXPECT_EQ(p.categoryId, c.category) << p.id;
    EXPECT_EQ(p.price, c.price) << p.id;
    EXPECT_EQ(p.cost, c.cost) << p.id;
    EXPECT_EQ(p.stock, c.stock) << p.id;
    EXPECT_EQ(p.featured, c.featured) << p.id;
    EXPECT_EQ(p.unit, "ชิ้น") << p.id;
    // The first barcode is 8859 plus the index padded to nine digits, 13 characters in total, so
    // index 15 gives 8859000000015. The second is the unpadded index behind "sku".
    EXPECT_EQ(p.barcodes,
              (std::vector<std::string>{"8859" + std::string(9 - index.size(), '0') + index, "sku" + index}));
    EXPECT_EQ(p.barcodes[0].size(), 13u);
    EXPECT_EQ(p.updatedAt, clock.now()) << p.id;
    EXPECT_FALSE(p.byWeight || p.enableWholesale || !p.wholesaleTiers.empty()) << p.id;
  }
  EXPECT_EQ(products[15].barcodes[0], "8859000000015");
  EXPECT_EQ(products[15].sortOrder, 160);
  EXPECT_EQ(products[199].sortOrder, 2000);
}

TEST_F(DemoCatalogSeedTest, EveryCategoryHasGeneratedProducts) {
  std::set<std::string> used;
  // Starts at 15 to skip the hand-listed products, whose categories would hide a gap in the
  // generated ones.
  for (size_t i = 15; i < products.size(); ++i) used.insert(*products[i].categoryId);
  EXPECT_EQ(used.size(), categories.size());
}

TEST_F(DemoCatalogSeedTest, RiceSellsAtTheTierInWholesaleMode) {
  const Product& rice = products[12];
  // In these calls the wholesale flag decides the price, not the quantity: one unit in wholesale
  // mode costs 138 although the tier starts at 10, and ten units outside it still cost 145.
  EXPECT_EQ(productUnitPrice(rice, true, 1), 138);
  EXPECT_EQ(productUnitPrice(rice, false, 10), 145);
}

TEST_F(DemoCatalogSeedTest, SameShopGivesSameRecordsBesidesUpdateTime) {
  FixedClock later{DateTime::local(2026, 3, 6, 9)};
  const auto again = seedProducts(kStore, later);
  for (size_t i = 0; i < products.size(); ++i) {
    EXPECT_EQ(again[i].toJson().erase("updatedAt"), products[i].toJson().erase("updatedAt"));
  }
  // The last product is a generated one, so its updatedAt comes from the clock passed to the
  // second seeding.
  EXPECT_EQ(again.back().updatedAt, later.now());
}

}  // namespace
}  // namespace tamberlo
