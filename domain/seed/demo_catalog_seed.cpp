/*
 * Builds the demo shop's categories and products from constant tables and arithmetic on an index,
 * with no randomness. seedProducts() first builds the categories, resolves the fixed products
 * against them by id, then fills up to the total with generated ones and numbers the whole list.
 * Each product carries a copy of its category's name, so the names here and in seedCategories()
 * come from the same table.
 */
#include "domain/seed/demo_catalog_seed.hpp"

#include <cstdio>

namespace tamberlo {
namespace {

// The total, fixed products included: a further fixed product means one generated product fewer.
constexpr int kProductCount = 200;

struct SeedCategory {
  const char* id;
  const char* name;
  int64_t sortOrder;
};

constexpr SeedCategory kCategories[] = {
    {"c_price", "ราคา", 1},    {"c_express", "ด่วน", 2},  {"c_gas", "แก๊ส", 3},      {"c_water", "น้ำดื่ม+น้ำแข็ง", 4},
    {"c_fresh", "ของสด", 5},   {"c_alcohol", "สุรา", 6},  {"c_smoke", "บุหรี่", 7},    {"c_snack", "ขนม", 8},
    {"c_drink", "เครื่องดื่ม", 9}, {"c_house", "ของใช้", 10}, {"c_rice", "ข้าวสาร", 11}, {"c_misc", "ทั่วไป", 99},
};

// The text pointers refer to string literals, so a row owns just its barcodes and tiers.
struct FixedProduct {
  const char* id;
  const char* name;
  double price;
  double cost;
  std::vector<std::string> barcodes;
  const char* categoryId;
  const char* unit;
  double stock;
  bool featured;
  bool byWeight;
  std::vector<WholesaleTier> tiers;
};

// The table is built once, on the first call, and lives until the program ends, so the returned
// reference stays valid.
const std::vector<FixedProduct>& fixedProducts() {
  static const std::vector<FixedProduct> products = {
      {"p_ice5", "น้ำแข็ง 5 บาท", 5, 2, {"ice5"}, "c_water", "ก้อน", 388, true, false, {}},
      {"p_ice10", "น้ำแข็ง 10 บาท", 10, 4, {"ice10"}, "c_water", "ก้อน", 210, true, false, {}},
      {"p_water", "น้ำดื่ม 600ml", 7, 4, {"8850999111111", "water600"}, "c_water", "ชิ้น", 200, true, false, {}},
      {"p_coke", "โค้กกระป๋อง 325ml", 15, 10, {"8851959132014", "coke325"}, "c_drink", "ชิ้น", 120, true, false, {}},
      {"p_gas", "แก๊สหุงต้ม 15 กก.", 420, 380, {"gas15"}, "c_gas", "ถัง", 12, true, false, {}},
      {"p_express_bag", "ถุงพลาสติกด่วน", 2, 0.5, {"bag_fast"}, "c_express", "ใบ", 500, true, false, {}},
      {"p_beer", "เบียร์ช้างกระป๋อง", 55, 42, {"beer_chang"}, "c_alcohol", "ชิ้น", 36, false, false, {}},
      {"p_smoke", "บุหรี่ กรองทิพย์", 75, 68, {"smoke_kt"}, "c_smoke", "ซอง", 8, false, false, {}},
      {"p_lay", "เลย์ รสโนริสาหร่าย", 20, 14, {"8850718801011"}, "c_snack", "ชิ้น", 48, true, false, {}},
      {"p_mama", "มาม่าต้มยำกุ้ง", 6, 4.5, {"8850180322100"}, "c_snack", "ชิ้น", 300, true, false, {}},
      {"p_egg", "ไข่ไก่เบอร์ 2", 4.5, 3.2, {"egg2"}, "c_fresh", "ฟอง", 180, false, false, {}},
      {"p_pork", "หมูสับ", 120, 95, {"pork_mince"}, "c_fresh", "กก.", 25, false, true, {}},
      {"p_rice",
       "ข้าวหอมมะลิ 5กก.",
       145,
       120,
       {"8850030123456"},
       "c_rice",
       "ถุง",
       40,
       false,
       false,
       {{.minQty = 10, .price = 138}}},
      {"p_soap", "สบู่ก้อน", 25, 18, {"8850001112223"}, "c_house", "ชิ้น", 60, false, false, {}},
      {"p_price_tag", "สินค้าติดป้ายราคา", 29, 18, {"price_tag"}, "c_price", "ชิ้น", 55, true, false, {}},
  };
  return products;
}

// Returns a reference into the given vector, which must outlive it. An id that matches no category
// throws, so a mistyped categoryId in the fixed table stops the seeding instead of yielding a
// product without a category.
const Category& categoryById(const std::vector<Category>& categories, const std::string& id) {
  for (const auto& category : categories) {
    if (category.id == id) return category;
  }
  throw std::logic_error("seed category missing: " + id);
}

Product fromFixed(const FixedProduct& fixed, const std::string& storeId, const std::vector<Category>& categories) {
  const Category& category = categoryById(categories, fixed.categoryId);
  Product p;
  p.id = fixed.id;
  p.storeId = storeId;
  p.name = fixed.name;
  p.price = fixed.price;
  p.cost = fixed.cost;
  p.barcodes = fixed.barcodes;
  p.categoryId = category.id;
  p.categoryName = category.name;
  p.unit = fixed.unit;
  p.stock = fixed.stock;
  p.featured = fixed.featured;
  p.byWeight = fixed.byWeight;
  // Derived from the tiers so the flag and the list agree; in this table p_rice alone has a tier,
  // 138 instead of 145 from 10 pieces.
  p.enableWholesale = !fixed.tiers.empty();
  p.wholesaleTiers = fixed.tiers;
  return p;
}

// Pads with leading zeros, so 15 gives 000000015. The buffer holds any 32-bit int with its sign
// and terminator.
std::string paddedNine(int value) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%09d", value);
  return buf;
}

// Everything but updatedAt follows from i, so ids, names and codes repeat between calls. For i =
// 15 the barcodes are 8859000000015, 13 digits long, and sku15.
Product generated(int i, const std::string& storeId, const std::vector<Category>& categories, const DateTime& now) {
  // Cycles through the categories, which must not be empty; with twelve, i = 15 takes index 3,
  // c_water.
  const Category& category = categories[i % categories.size()];
  Product p;
  p.id = "p_gen_" + std::to_string(i);
  p.storeId = storeId;
  p.name = category.name + " ตัวอย่าง " + std::to_string(i + 1);
  // Price stays above cost: i = 15 gives 25 and 20, i = 35 gives 45 and 20. The gap is 5 or 25.
  p.price = i % 40 + 10;
  p.cost = i % 20 + 5;
  p.barcodes = {"8859" + paddedNine(i), "sku" + std::to_string(i)};
  p.categoryId = category.id;
  p.categoryName = category.name;
  p.stock = i % 100 + 50;
  p.featured = i % 7 == 0;
  p.updatedAt = now;
  return p;
}

}  // namespace

std::vector<Category> seedCategories(const std::string& storeId) {
  std::vector<Category> out;
  for (const auto& c : kCategories)
    out.push_back({.id = c.id, .storeId = storeId, .name = c.name, .sortOrder = c.sortOrder});
  return out;
}

std::vector<Product> seedProducts(const std::string& storeId, const Clock& clock) {
  const auto categories = seedCategories(storeId);
  const DateTime now = clock.now();
  std::vector<Product> out;
  for (const auto& fixed : fixedProducts()) out.push_back(fromFixed(fixed, storeId, categories));
  // Starts at the number of fixed products, so the first generated id is p_gen_15 and i is also
  // the product's position in the list.
  for (int i = static_cast<int>(out.size()); i < kProductCount; ++i)
    out.push_back(generated(i, storeId, categories, now));
  // Shelf order follows the list: 10, 20, … 2000.
  for (size_t position = 0; position < out.size(); ++position) {
    out[position].sortOrder = static_cast<int64_t>(position + 1) * 10;
  }
  return out;
}

}  // namespace tamberlo
