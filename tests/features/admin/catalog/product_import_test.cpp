/*
 * Imports the same five CSV rows twice, once in steps that have no time left and once in a single
 * run, and checks that both leave the same catalogue and stock. The rows cover a match by barcode,
 * a match by name, a new product, a skipped row and a repeat of the new product. Each run works on
 * its own index and ledger, filled alike beforehand, so neither sees the other's changes.
 */
#include "features/admin/catalog/product_import.hpp"

#include <gtest/gtest.h>

namespace tamberlo {
namespace {

constexpr const char* kImportShop = "0812345678";

Product importedProduct(std::string id, std::string name, std::string barcode) {
  Product product;
  product.id = std::move(id);
  product.storeId = kImportShop;
  product.name = std::move(name);
  product.price = 10;
  product.barcodes = {std::move(barcode)};
  return product;
}

ProductCsvRow importRow(std::string name, std::string barcode, double price, std::string category, double stock) {
  ProductCsvRow row;
  row.name = std::move(name);
  row.barcode = std::move(barcode);
  row.price = price;
  row.category = std::move(category);
  row.unit = "ชิ้น";
  row.stock = stock;
  return row;
}

// A run given no time applies one row a step, after a step for the names,
// and ends where a run given all the time it wants ends.
TEST(ProductImportRunTest, AppliesARowAStepWhenTheTurnIsSpentAndEndsAsOneRunDoes) {
  // Both runs share this list, and it is const so that neither can change it for the other.
  const auto rows = std::make_shared<const std::vector<ProductCsvRow>>(std::vector<ProductCsvRow>{
      importRow("น้ำ", "111", 7, "เครื่องดื่ม", 5), importRow(" ขนม ", "999", 5, "ของกิน", 2),
      importRow("ใหม่", "", 3, "เครื่องดื่ม", 1), importRow("ฟรี", "", 0, "", 0), importRow("ใหม่", "", 4, "ของกิน", 9)});
  const auto fill = [](CatalogIndex& index, StockLedger& ledger) {
    const std::vector<Product> products = {importedProduct("p_water", "น้ำ", "111"),
                                           importedProduct("p_snack", "ขนม", "222")};
    index.replaceAll(products);
    ledger.hydrateFrom(products);
  };
  const std::vector<Category> categories = {Category{.id = "c_1", .storeId = kImportShop, .name = "ของกิน"}};
  const DateTime now = DateTime::local(2026, 3, 5, 12, 0);

  CatalogIndex sliced;
  StockLedger slicedLedger;
  fill(sliced, slicedLedger);
  ProductImportRun run(rows, categories, kImportShop, now);
  // The earliest time point there is, so each step finds its time used up and does the least that
  // a turn allows.
  const auto spent = ProductImportRun::Deadline::min();
  EXPECT_FALSE(run.step(sliced, slicedLedger, spent)) << "the names first";
  EXPECT_EQ(sliced.byId("p_water")->price, 10);
  EXPECT_FALSE(run.step(sliced, slicedLedger, spent));
  EXPECT_EQ(sliced.byId("p_water")->price, 7) << "one row";
  EXPECT_EQ(sliced.byId("p_snack")->price, 10);
  // The names and the first row are done by now. Four rows remain, and the step that applies the
  // last of them is the one that returns true, so the count ends at 2 + 4 = 6.
  int steps = 2;
  do {
    ++steps;
  } while (!run.step(sliced, slicedLedger, spent));
  EXPECT_EQ(steps, 6) << "a step for the names, then one a row";

  CatalogIndex whole;
  StockLedger wholeLedger;
  fill(whole, wholeLedger);
  ProductImportRun once(rows, categories, kImportShop, now);
  once.runAll(whole, wholeLedger);

  for (const ProductImportResult* result : {&run.result(), &once.result()}) {
    // Rows one, two and five update, by barcode 111, by the trimmed name and by the repeated new
    // name. Row three is new, and row four, with price 0, is skipped: 3 + 1 + 1 = 5.
    EXPECT_EQ(productImportNotice(*result), "นำเข้าแล้ว · ใหม่ 1 · อัปเดต 3 · ข้าม 1");
    ASSERT_EQ(result->categories.size(), 2u) << "ของกิน found, เครื่องดื่ม made once";
    EXPECT_EQ(result->writes.size(), 3u) << "the repeated new name is one product";
  }
  EXPECT_EQ(sliced.length(), 3u);
  EXPECT_EQ(sliced.byId("p_snack")->barcodes, (std::vector<std::string>{"999", "222"}))
      << "found by name, the file's barcode first";
  EXPECT_EQ(sliced.byId("p_snack")->categoryId, std::optional<std::string>("c_1"));
  for (const Product& product : whole.products()) {
    // Only the two products from fill() have ids known to be the same in both runs. The new
    // product came from a row without an id, so its values are checked on their own.
    const Product* twin = sliced.byId(product.id);
    if (product.id == "p_water" || product.id == "p_snack") {
      ASSERT_NE(twin, nullptr);
      EXPECT_EQ(twin->name, product.name);
      EXPECT_EQ(twin->price, product.price);
      EXPECT_EQ(slicedLedger.of(product.id), wholeLedger.of(product.id));
    } else {
      EXPECT_EQ(product.price, 4) << "the second row of the new name updates it";
      EXPECT_EQ(wholeLedger.of(product.id), 9);
    }
  }
}

}  // namespace
}  // namespace tamberlo
