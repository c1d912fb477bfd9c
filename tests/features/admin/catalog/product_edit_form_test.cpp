/*
 * Checks the rules behind the product edit form without opening a page. Typed text is read into
 * numbers, measured against bounds and lengths, and finally turned into the record that a save
 * would store. Each test fills a ProductEditForm by hand or through ProductEditForm::of, then
 * calls one of the free functions and compares its result. The problem functions answer with the
 * message to show, or with no value when the entries may be saved. The tests share no state, so
 * they can run in any order.
 */
#include "features/admin/catalog/product_edit_form.hpp"

#include <gtest/gtest.h>

namespace tamberlo {
namespace {

TEST(ProductEditFormTest, NumbersReadAndWriteAsTheFormShowsThem) {
  struct Case {
    const char* text;
    double value;
  };
  // Spaces around a number are ignored, but text that is not a number as a whole reads as 0:
  // "1.2.3" gives 0 and not 1.2. A caller therefore can't tell empty, unreadable and a typed 0
  // apart by the value.
  for (const Case& c : {Case{"12", 12}, Case{" 12.5 ", 12.5}, Case{"", 0}, Case{".", 0}, Case{"1.2.3", 0},
                        Case{"abc", 0}, Case{"0", 0}, Case{".5", 0.5}}) {
    EXPECT_DOUBLE_EQ(readProductNumber(c.text), c.value) << c.text;
  }
  EXPECT_EQ(productNumberText(12.0), "12");
  EXPECT_EQ(productNumberText(12.5), "12.5");
  EXPECT_EQ(productNumberText(0.1), "0.1");
}

TEST(ProductEditFormTest, PriceCostAndStockBeyondTheirBoundsAreNamed) {
  // Four hundred nines are more than a double can hold (about 1.8e308). Such a text must still be
  // named as over the bound, not pass as unreadable and count as 0.
  const std::string digits400(400, '9');
  const struct {
    std::string price, cost, stock;
    // No value means the three entries are within their bounds. The bounds are inclusive:
    // 9999999.99 and 99999999 pass, while 10000000 and 100000000 are named.
    std::optional<std::string> problem;
  } cases[] = {
      {"9999999.99", "9999999.99", "99999999", std::nullopt},    {"12", "", "0", std::nullopt},
      {"10000000", "", "0", "ราคาขายต้องไม่เกิน 9,999,999.99 บาท"}, {"12", "1e308", "0", "ต้นทุนต้องไม่เกิน 9,999,999.99 บาท"},
      {"12", "", "100000000", "สต็อกต้องไม่เกิน 99,999,999"},        {"12", "", digits400, "สต็อกต้องไม่เกิน 99,999,999"},
      {digits400, "", "0", "ราคาขายต้องไม่เกิน 9,999,999.99 บาท"},
  };
  for (const auto& c : cases) {
    ProductEditForm form;
    form.price = c.price;
    form.cost = c.cost;
    form.stock = c.stock;
    // Just the first 12 characters of the stock go into the failure message, as one row holds 400
    // digits.
    EXPECT_EQ(productFormBoundProblem(form), c.problem) << c.price << " " << c.cost << " " << c.stock.substr(0, 12);
  }
}

TEST(ProductEditFormTest, AnExistingProductFillsTheFormWithTheLedgersStock) {
  Product p;
  p.id = "p_1";
  p.name = "น้ำ";
  p.price = 0;
  p.cost = 0;
  p.stock = 3;
  p.unit = "  ";
  p.barcodes = {"A", "B"};
  p.promoPrice = 0;
  // The stock passed in (7) wins over the record's own 3. A price of 0 shows as "0", but a cost or
  // promotion price of 0 shows as an empty field. A unit of spaces gives way to the default, and
  // the field takes the first of the two barcodes.
  const ProductEditForm form = ProductEditForm::of(p, 7);
  EXPECT_EQ(form.price, "0");
  EXPECT_EQ(form.cost, "");
  EXPECT_EQ(form.stock, "7");
  EXPECT_EQ(form.unit, "ชิ้น");
  EXPECT_EQ(form.barcode, "A");
  EXPECT_EQ(form.promoPrice, "");
  const ProductEditForm fresh = ProductEditForm::of(std::nullopt, 0);
  EXPECT_EQ(fresh.stock, "0");
  EXPECT_TRUE(fresh.earnPoints && fresh.trackStock && fresh.showOnCashier);
  EXPECT_FALSE(fresh.enableWholesale || fresh.lowStockAlert || fresh.vatExempt);
}

TEST(ProductEditFormTest, TiersReplaceTheSameQuantityAndStaySorted) {
  ProductEditForm form;
  // The tiers start out of order, so the result shows the sorting as well as the replacing: 10 at
  // 8 becomes 10 at 7.5 and moves behind 5.
  form.tiers = {{10, 8}, {5, 9}};
  form.tierQty = "10";
  form.tierPrice = "7.5";
  EXPECT_TRUE(form.addTier());
  EXPECT_EQ(form.tiers, (std::vector<WholesaleTier>{{5, 9}, {10, 7.5}}));
  EXPECT_TRUE(form.tierQty.empty() && form.tierPrice.empty());
  // The successful add emptied both fields, so this quantity has no price. The add is refused and
  // the typed 3 stays for the user to complete.
  form.tierQty = "3";
  EXPECT_FALSE(form.addTier());
  EXPECT_EQ(form.tierQty, "3");
  form.removeTier({5, 9});
  EXPECT_EQ(form.tiers, (std::vector<WholesaleTier>{{10, 7.5}}));
}

TEST(ProductEditFormTest, CategoriesResolveByNameOrAreMade) {
  const std::vector<Category> till{{.id = "c_drink", .storeId = "s", .name = "Drinks"}};
  const ResolvedCategory blank = resolveProductCategory("  ", till, "s");
  EXPECT_EQ(blank.id, "c_misc");
  EXPECT_EQ(blank.name, "ทั่วไป");
  EXPECT_FALSE(blank.made);
  // The match ignores outer spaces and letter case, and the result carries the till's spelling
  // "Drinks", not the typed one.
  const ResolvedCategory same = resolveProductCategory(" drinks ", till, "s");
  EXPECT_EQ(same.id, "c_drink");
  EXPECT_EQ(same.name, "Drinks");
  EXPECT_FALSE(same.made);
  const ResolvedCategory made = resolveProductCategory(" ขนม ", till, "s");
  ASSERT_TRUE(made.made);
  EXPECT_EQ(made.name, "ขนม");
  EXPECT_EQ(made.made->sortOrder, 500);
  // The made id is "c_" followed by eight more characters.
  EXPECT_EQ(made.id.size(), 10u);
  EXPECT_TRUE(made.id.starts_with("c_"));
}

TEST(ProductEditFormTest, TheSavedRecordFollowsTheRulesOfNewAndExistingProducts) {
  Product original;
  original.id = "p_1";
  original.storeId = "s";
  original.barcodes = {"A", "B", "C"};
  original.hasVat = false;
  original.featured = true;
  original.sortOrder = 4;
  ProductEditForm form = ProductEditForm::of(original, 0);
  form.name = " ชา ";
  form.price = "25";
  form.barcode = "D";
  form.promoPrice = "9";
  form.tiers = {{10, 20}};
  const ResolvedCategory category{"c_misc", "ทั่วไป", std::nullopt};
  const DateTime now = DateTime::local(2026, 3, 10, 9, 0, 0);
  Product saved = buildEditedProduct(form, original, "s", "p_new", category, now);
  EXPECT_EQ(saved.id, "p_1");
  EXPECT_EQ(saved.name, "ชา");
  // The typed code takes the place of the first barcode; the further ones, which the form does not
  // show, are kept.
  EXPECT_EQ(saved.barcodes, (std::vector<std::string>{"D", "B", "C"}));
  EXPECT_EQ(saved.promoPrice, 0) << "the promotion switch is off";
  EXPECT_TRUE(saved.wholesaleTiers.empty()) << "the wholesale switch is off";
  EXPECT_FALSE(saved.hasVat) << "VAT not chosen keeps the product's own";
  EXPECT_TRUE(saved.featured);
  EXPECT_EQ(saved.sortOrder, 4);
  // An emptied barcode field does not clear an existing product's codes: A, B and C stay. The same
  // form without an original gives no barcodes at all.
  form.barcode = "";
  form.vatChosen = true;
  form.enablePromo = true;
  saved = buildEditedProduct(form, original, "s", "p_new", category, now);
  EXPECT_EQ(saved.barcodes, original.barcodes);
  EXPECT_TRUE(saved.hasVat);
  EXPECT_EQ(saved.promoPrice, 9);
  // The id passed in is used here because there is no original; above, the same argument was
  // ignored in favour of p_1.
  const Product fresh = buildEditedProduct(form, std::nullopt, "s", "p_new", category, now);
  EXPECT_EQ(fresh.id, "p_new");
  EXPECT_TRUE(fresh.barcodes.empty());
  EXPECT_TRUE(fresh.hasVat);
  EXPECT_FALSE(fresh.featured);
}

TEST(ProductEditFormTest, AmountsAreKeptToTheSatangAsTyped) {
  ProductEditForm form;
  form.name = "ชา";
  // The amounts are chosen where binary rounding goes wrong. As a double, 1.005 lies slightly
  // below itself and would round to 1.00, and 2.675 to 2.67; rounding half up on the typed digits
  // gives 1.01 and 2.68.
  form.price = "0.30000000000000004";
  form.cost = "1.005";
  form.enablePromo = true;
  form.promoPrice = "2.675";
  form.enableWholesale = true;
  form.tierQty = "10";
  form.tierPrice = "0.125";
  form.stock = "1.2345";
  const ProductSaveRequest request = productSaveRequest(form, std::nullopt, "s", {}, DateTime::local(2026, 3, 10, 9));
  // EXPECT_EQ is needed, since EXPECT_DOUBLE_EQ tolerates a few units in the last place and would
  // accept 0.30000000000000004 as 0.3.
  EXPECT_EQ(request.record.price, 0.3);
  EXPECT_EQ(request.record.cost, 1.01);
  EXPECT_EQ(request.record.promoPrice, 2.68);
  EXPECT_EQ(request.record.wholesaleTiers, (std::vector<WholesaleTier>{{10, 0.13}}));
  EXPECT_EQ(request.record.stock, 1.2345) << "a quantity is no amount";
}

TEST(ProductEditFormTest, TextsLongerThanTheRecordsTakeAreNamed) {
  std::string thai200;
  // This Thai letter takes three bytes in UTF-8, so 200 of them are 600 bytes. The name passes,
  // which shows that the limit counts characters and not bytes.
  for (int i = 0; i < 200; ++i) thai200 += "ก";
  const struct {
    std::string ProductEditForm::*field;
    std::string text;
    std::optional<std::string> problem;
  } cases[] = {
      {&ProductEditForm::name, thai200, std::nullopt},
      {&ProductEditForm::name, thai200 + "ก", "ชื่อสินค้ายาวเกิน 200 ตัวอักษร"},
      {&ProductEditForm::name, std::string(10 << 20, 'x'), "ชื่อสินค้ายาวเกิน 200 ตัวอักษร"},
      {&ProductEditForm::barcode, std::string(65, '8'), "บาร์โค้ดยาวเกิน 64 ตัวอักษร"},
      {&ProductEditForm::unit, std::string(51, 'u'), "หน่วยยาวเกิน 50 ตัวอักษร"},
      {&ProductEditForm::category, std::string(101, 'c'), "หมวดหมู่ยาวเกิน 100 ตัวอักษร"},
      {&ProductEditForm::source, std::string(201, 's'), "ที่มาของสินค้ายาวเกิน 200 ตัวอักษร"},
      {&ProductEditForm::source, "  " + std::string(200, 's') + "  ", std::nullopt},
  };
  for (const auto& c : cases) {
    ProductEditForm form;
    form.name = "ชา";
    form.price = "12";
    // The row's member pointer picks the one field to overfill; name and price are valid
    // beforehand, so no other entry problem can be reported in its place.
    form.*c.field = c.text;
    EXPECT_EQ(productFormEntryProblem(form), c.problem) << c.text.substr(0, 12);
  }
}

TEST(ProductEditFormTest, TheEntriesAreCheckedInOrderAndTheSaveTakesThePendingTier) {
  const struct {
    const char* name;
    const char* price;
    const char* stock;
    std::optional<std::string> problem;
  } cases[] = {
      {" ", "10000000", "0", "ใส่ชื่อสินค้า"},
      {"ชา", "1.2.3", "100000000", "ใส่ราคาขายให้มากกว่า 0"},
      {"ชา", "12", "100000000", "สต็อกต้องไม่เกิน 99,999,999"},
      {"ชา", "0.004", "3", "ใส่ราคาขายให้มากกว่า 0"},  // kept to the satang it is no price
      {"ชา", "12", "3", std::nullopt},
  };
  for (const auto& c : cases) {
    ProductEditForm form;
    form.name = c.name;
    form.price = c.price;
    form.stock = c.stock;
    // The first two rows each break two rules, which fixes the order: a missing name is told
    // before a price over its bound, and an unreadable price before a stock over its bound.
    EXPECT_EQ(productFormEntryProblem(form), c.problem) << c.name << "/" << c.price << "/" << c.stock;
  }

  ProductEditForm form;
  form.name = "ชา";
  form.price = "12";
  form.barcode = " 885 ";
  form.category = "เครื่องดื่มใหม่";
  form.enableWholesale = true;
  form.tierQty = "10";
  form.tierPrice = "9";
  const ProductSaveRequest request = productSaveRequest(form, std::nullopt, "s", {}, DateTime::local(2026, 3, 10, 9));
  EXPECT_EQ(request.barcode, "885");
  EXPECT_EQ(request.record.wholesaleTiers, (std::vector<WholesaleTier>{{10, 9}})) << "the pending tier is saved";
  ASSERT_TRUE(request.madeCategory);
  // The till's list is empty, so the typed category is new. The record must point at the very
  // category the request carries, or the product would refer to one that is never stored.
  EXPECT_EQ(request.record.categoryId, request.madeCategory->id);
  EXPECT_EQ(request.record.categoryName, "เครื่องดื่มใหม่");
  EXPECT_TRUE(form.tiers.empty()) << "the form itself is left as typed";
}

TEST(ProductEditFormTest, TheProfitHintNamesMarkupAndMargin) {
  struct Case {
    const char* cost;
    const char* price;
    std::optional<ProfitHint::Kind> kind;
    const char* headline;
    const char* detail;
  };
  using K = ProfitHint::Kind;
  // The headline is the share of the cost and the detail adds the share of the price: 80 to 100
  // earns 20, which is 20/80 = 25% and 20/100 = 20%. A loss of 20 on a cost of 120 is 16.7%.
  // Without a cost, the share of the price becomes the headline.
  for (const Case& c : {
           Case{"80", "100", K::profit, "กำไร 25%", "จากต้นทุน · จากราคาขาย 20% · 20 / ชิ้น"},
           Case{"", "100", K::profit, "กำไร 100%", "จากราคาขาย 100% · 100 / ชิ้น"},
           Case{"120", "100", K::loss, "ขาดทุน 16.7%", "จากต้นทุน · 20 / ชิ้น"},
           Case{"100", "100", K::breakEven, "กำไร 0%", "ขายเท่าทุน · 100 / ชิ้น"},
           Case{"", "", std::nullopt, "", ""},
       }) {
    const std::optional<ProfitHint> hint = profitHintOf(c.cost, c.price);
    ASSERT_EQ(hint.has_value(), c.kind.has_value()) << c.cost << "/" << c.price;
    if (!hint) continue;
    EXPECT_EQ(hint->kind, *c.kind);
    EXPECT_EQ(hint->headline, c.headline);
    EXPECT_EQ(hint->detail, c.detail);
  }
}

TEST(ProductEditFormTest, PhotoNoticesReadAsTheShopSeesThem) {
  // The new size comes first and the original second, with 1024 bytes to the KB: 102400 is 100 KB,
  // 2048000 is 2000 KB, so about 1900 KB are saved.
  EXPECT_EQ(pickedPhotoNotice(102400, 2048000), "ย่อรูปแล้ว · 100 KB (ประหยัด ~1900 KB)");
  // A saving of 10 KB is not mentioned, and neither is a photo that grew from 10 to 50 KB, which
  // would otherwise read as a negative saving.
  EXPECT_EQ(pickedPhotoNotice(50 * 1024, 60 * 1024), "บันทึกรูปแล้ว · 50 KB");
  EXPECT_EQ(pickedPhotoNotice(50 * 1024, 10 * 1024), "บันทึกรูปแล้ว · 50 KB");
}

}  // namespace
}  // namespace tamberlo
