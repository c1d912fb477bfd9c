/*
 * Tests the CSV product import at two levels. The planner tests step a ProductImportPlanner by
 * hand over a CatalogIndex until step answers true, then take the plan and read its counts,
 * categories and writes. The fixture tests run a whole ProductImport on a simulated loop and read
 * the outcome from what it shares: the index, the category and revision providers, the stock
 * ledger and the patch store. Index and ledger start from one product list, so a later difference
 * is the import's doing.
 */
#include "services/catalog/import/product_import.hpp"

#include <gtest/gtest.h>

#include "services/catalog/import/product_import_plan.hpp"
#include "tests/support/store_world.hpp"
#include "tests/support/worker_wait.hpp"

namespace tamberlo {
namespace {

using testing::StoreWorld;

constexpr const char* kImportShop = "0812345678";

// The fixed price of 10 and hasVat of true are baselines that tests compare against: a price still
// at 10 shows the index was not touched, and a surviving hasVat shows that a row without VAT cells
// leaves the flags alone.
Product heldProduct(std::string id, std::string name, std::string barcode, double stock = 0) {
  Product product;
  product.id = std::move(id);
  product.storeId = kImportShop;
  product.name = std::move(name);
  product.price = 10;
  product.stock = stock;
  product.hasVat = true;
  product.barcodes = {std::move(barcode)};
  return product;
}

// Sets no VAT member, so each row built here stands for a file whose VAT cells are empty. A price
// left at 0 makes the importer skip the row.
ProductCsvRow importRow(std::string name, std::string barcode, double price, std::string category = "",
                        double stock = 0) {
  return ProductCsvRow{.name = std::move(name),
                       .barcode = std::move(barcode),
                       .price = price,
                       .category = std::move(category),
                       .unit = "ชิ้น",
                       .stock = stock};
}

// The rows are shared and const because the planner and the import work through them over several
// steps, after the calling expression has ended.
std::shared_ptr<const std::vector<ProductCsvRow>> rowsOf(std::vector<ProductCsvRow> rows) {
  return std::make_shared<const std::vector<ProductCsvRow>>(std::move(rows));
}

// Matches the name exactly, blanks included, so a test must ask for the spelling the plan writes.
// The pointer leads into plan.writes and is valid while the plan lives; null means no write has
// that name.
const ProductPatchUpsert* writeOf(const ProductImportPlan& plan, std::string_view name) {
  for (const ProductPatchUpsert& write : plan.writes) {
    if (write.product.name == name) return &write;
  }
  return nullptr;
}

// The planner reads the index and changes nothing, a row a step once its
// time is spent, and later rows find what earlier ones made: by barcode
// (leading zeros aside), by name (case and blanks aside), categories once.
TEST(ProductImportPlannerTest, PlansARowAStepOverTheIndexAndLaterRowsSeeEarlierOnes) {
  CatalogIndex index;
  index.replaceAll({heldProduct("p_water", "น้ำ", "111", 5), heldProduct("p_snack", "ขนม", "222")});
  const std::vector<Category> categories = {Category{.id = "c_1", .storeId = kImportShop, .name = "ของกิน"}};
  ProductImportPlanner planner(
      rowsOf({importRow("น้ำ", "111", 7, "เครื่องดื่ม", 5), importRow(" ขนม ", "999", 5, "ของกิน", 2),
              importRow("ใหม่", "0555", 3, "เครื่องดื่ม", 1), importRow("ฟรี", "", 0), importRow("ใหม่ชื่อ", "555", 4, "", 9),
              importRow("ใหม่", "", 6, "ของกิน", 4)}),
      categories, kImportShop, DateTime::local(2026, 3, 5, 12, 0));
  // A deadline already in the past makes each step do its smallest piece of work and return, which
  // lets the test count steps.
  const auto spent = ProductImportPlanner::Deadline::min();
  EXPECT_FALSE(planner.step(index, spent)) << "the names first";
  // Starts at 1 for the names step above. The loop adds one per call, including the call that
  // answers true, so six rows give 1 + 6 = 7: the last row's own step reports the end, with no
  // extra empty step.
  int steps = 1;
  for (bool done = false; !done; ++steps) done = planner.step(index, spent);
  EXPECT_EQ(steps, 7) << "then one row a step";
  EXPECT_EQ(index.byId("p_water")->price, 10) << "the index is left as it was";
  EXPECT_EQ(index.length(), 2u);

  const ProductImportPlan plan = planner.takePlan();
  // Rows 3 and 6 create, rows 1, 2 and 5 update, and row 4 with price 0 is skipped. Row 5 updates
  // what row 3 created, so five applied rows leave four writes.
  EXPECT_EQ(plan.created, 2);
  EXPECT_EQ(plan.updated, 3);
  EXPECT_EQ(plan.skipped, 1);
  ASSERT_EQ(plan.categories.size(), 2u) << "ของกิน found, เครื่องดื่ม made once";
  EXPECT_EQ(plan.categories[1].sortOrder, 20) << "(categories before it + 1) × 10";
  ASSERT_EQ(plan.writes.size(), 4u) << "a product the file names again is one write";
  const ProductPatchUpsert* water = writeOf(plan, "น้ำ");
  ASSERT_TRUE(water);
  EXPECT_EQ(water->product.price, 7);
  EXPECT_FALSE(water->stockAdjustment) << "the same stock";
  EXPECT_FALSE(water->vatConfigured);
  EXPECT_TRUE(water->product.hasVat) << "an empty VAT cell leaves the flags";
  const ProductPatchUpsert* snack = writeOf(plan, " ขนม ");
  ASSERT_TRUE(snack);
  EXPECT_EQ(snack->product.id, "p_snack") << "found by name";
  EXPECT_EQ(snack->product.barcodes, (std::vector<std::string>{"999", "222"})) << "the file's barcode first";
  EXPECT_EQ(snack->product.categoryId, std::optional<std::string>("c_1"));
  // The held stock is 0 and the file says 2, so an adjustment is recorded, unlike the first
  // product, whose 5 meets a 5.
  EXPECT_TRUE(snack->stockAdjustment);
  // The third row's product, found by its barcode without the zero and
  // renamed: the last row's old name then makes another product.
  const ProductPatchUpsert* renamed = writeOf(plan, "ใหม่ชื่อ");
  const ProductPatchUpsert* again = writeOf(plan, "ใหม่");
  ASSERT_TRUE(renamed && again);
  // Both spellings are kept as written, the later row's first: leading zeros are ignored for
  // finding a product, not removed from its barcodes.
  EXPECT_EQ(renamed->product.barcodes, (std::vector<std::string>{"555", "0555"}));
  EXPECT_EQ(renamed->product.price, 4);
  EXPECT_EQ(renamed->product.categoryId, std::optional<std::string>(plan.categories[1].id));
  EXPECT_TRUE(renamed->vatConfigured) << "a new product's VAT flags are its own";
  EXPECT_FALSE(renamed->product.hasVat || renamed->product.vatExempt);
  EXPECT_NE(again->product.id, renamed->product.id);
  EXPECT_EQ(again->product.categoryId, std::optional<std::string>("c_1"));
}

// Eight random characters meet again among a large file's new products: an
// id a product holds already, in the index or earlier in the file, is drawn
// anew instead of putting the new product in the other's place.
TEST(ProductImportPlannerTest, ANewProductNeverTakesAnIdSomeProductHolds) {
  CatalogIndex index;
  index.replaceAll({heldProduct("p_water", "น้ำ", "111")});
  // Traced: p_water is held by the index and dropped, p_a goes to the first product, the second
  // p_a is dropped because the first row took it, and p_b goes to the second. The list holds
  // exactly the four ids needed; a fifth draw would read the front of an empty vector.
  std::vector<std::string> drawn = {"p_water", "p_a", "p_a", "p_b"};
  ProductImportPlanner planner(rowsOf({importRow("ใหม่หนึ่ง", "", 5), importRow("ใหม่สอง", "", 6)}), {}, kImportShop,
                               DateTime::local(2026, 3, 5, 12, 0), [&] {
                                 std::string id = drawn.front();
                                 drawn.erase(drawn.begin());
                                 return id;
                               });
  // With a deadline that never passes, a step may take many rows, but the caller still has to
  // repeat it until it answers true.
  while (!planner.step(index, ProductImportPlanner::Deadline::max())) {
  }
  const ProductImportPlan plan = planner.takePlan();
  EXPECT_EQ(plan.created, 2);
  ASSERT_EQ(plan.writes.size(), 2u);
  EXPECT_EQ(plan.writes[0].product.id, "p_a");
  EXPECT_EQ(plan.writes[1].product.id, "p_b");
}

// A device's import over its own preferences and the world's cloud.
class ProductImportTest : public ::testing::Test {
 protected:
  ProductImportTest() {
    CatalogIndex& index = catalog.catalogIndexProvider();
    index.bindStore(kImportShop);
    // One list fills both the index and the ledger, so p_cola starts at stock 4 in each.
    const std::vector<Product> held = {heldProduct("p_cola", "Cola", "111", 4)};
    index.replaceAll(held);
    ledger.hydrateFrom(held);
    catalog.categoriesProvider.set({Category{.id = "c_1", .storeId = kImportShop, .name = "Drinks"}});
  }

  // The import object lives just for this call, so the loop is driven until its future is done
  // before the result is read and the object goes away.
  ProductImportResult run(std::vector<ProductCsvRow> rows) {
    ProductImport import(
        {.scheduler = world.loop, .clock = world.clock, .catalog = catalog, .ledger = ledger, .patches = patches});
    Future<ProductImportResult> done = import.run(kImportShop, rowsOf(std::move(rows)));
    EXPECT_TRUE(testing::advanceUntilDone(world.loop, done));
    return done.get();
  }

  // Order matters: durable and patches are built from references into world, and patches also from
  // durable, so each must be declared after what it uses.
  StoreWorld world;
  DurableTextStore durable{world.a.preferences, world.a.fence};
  ShopProductPatchStore patches{world.a.till.services(), durable, world.a.preferences};
  CatalogProviders catalog;
  StockLedger ledger;
};

TEST_F(ProductImportTest, StoresThePatchesThenAppliesThemAndAnswersTheCounts) {
  const int64_t revision = catalog.catalogRevisionProvider.value();
  // One row of each outcome. "cola" with the unknown barcode 222 finds Cola by name despite the
  // case, "drinks" finds Drinks the same way, the row with price 0 is skipped, and the last row
  // brings a new product and a new category.
  const ProductImportResult result =
      run({importRow("cola", "222", 18, "drinks", 0), importRow("ฟรี", "", 0), importRow("ชา", "333", 25, "ชา", 7)});
  ASSERT_TRUE(result.ok) << result.failure;
  EXPECT_EQ(result.notice(), "นำเข้าแล้ว · ใหม่ 1 · อัปเดต 1 · ข้าม 1");
  const CatalogIndex& index = catalog.catalogIndexProvider();
  EXPECT_EQ(index.byId("p_cola")->price, 18);
  EXPECT_EQ(index.byBarcode("111")->id, "p_cola") << "the old barcode kept behind the new one";
  const Product* tea = index.byBarcode("333");
  ASSERT_TRUE(tea);
  EXPECT_EQ(ledger.of(tea->id), 7);
  EXPECT_EQ(ledger.of("p_cola"), 0) << "no stock value sets 0";
  ASSERT_EQ(catalog.categoriesProvider.value().size(), 2u);
  EXPECT_EQ(index.byId("p_cola")->categoryId, std::optional<std::string>("c_1"));
  EXPECT_GT(catalog.catalogRevisionProvider.value(), revision);

  // Reads the patches back through the store, apart from the in-memory catalogue, to show that the
  // changes were saved as well as applied.
  Future<ProductPatchSet> stored = patches.loadAll(kImportShop);
  ASSERT_TRUE(testing::advanceUntilDone(world.loop, stored));
  ASSERT_TRUE(stored.get().find(tea->id));
  EXPECT_EQ(ShopProductPatchStore::productFromPatch(*stored.get().find(tea->id))->price, 25);
  EXPECT_TRUE(stored.get().find("p_cola")->contains("stockAdjustmentId")) << "the stock moved from 4 to 0";
}

// Nothing shared changes before the device stores the patches: a refused
// write leaves the catalogue, the ledger and the categories as they were,
// untouched rather than put back.
TEST_F(ProductImportTest, ARefusedWriteChangesNothingAndAnswersItsMessage) {
  // Counts notifications as well as end values: a provider changed and then put back would pass
  // the value checks below but leave this above 0.
  int told = 0;
  auto categoriesSeen = catalog.categoriesProvider.listen([&](const auto&) { ++told; });
  auto revisionSeen = catalog.catalogRevisionProvider.listen([&](const auto&) { ++told; });
  world.a.preferences.failWrites(true);
  // The first row would update a product and its stock, the second would add a product and a
  // category, so each kind of shared change has a chance to leak.
  const ProductImportResult result = run({importRow("Cola", "111", 99), importRow("ใหม่", "555", 10, "ของใหม่")});
  EXPECT_FALSE(result.ok);
  EXPECT_EQ(result.failure, "บันทึกข้อมูลในเครื่องไม่สำเร็จ");
  const CatalogIndex& index = catalog.catalogIndexProvider();
  EXPECT_EQ(index.byId("p_cola")->price, 10);
  EXPECT_FALSE(index.byBarcode("555"));
  EXPECT_EQ(ledger.of("p_cola"), 4);
  EXPECT_EQ(catalog.categoriesProvider.value().size(), 1u);
  EXPECT_EQ(told, 0);
}

}  // namespace
}  // namespace tamberlo
