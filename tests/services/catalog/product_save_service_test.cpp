/*
 * Follows a product save from the editor's request to everything it touches: the barcode check,
 * the device write, then the catalogue index, stock ledger, categories, notifications and the
 * central contribution. The holders may change only after the store has accepted the write, so a
 * refused or invalid save has to leave them as they were. The fixture owns one shared world, and
 * the requests are built from its current index. The last test calls the barcode and price text
 * helpers directly, without that world.
 */
#include "services/catalog/product_save_service.hpp"

#include <gtest/gtest.h>

#include "tests/support/catalog_save_world.hpp"

namespace tamberlo {
namespace {

using testing::CatalogSaveWorld;

class ProductSaveServiceTest : public ::testing::Test {
 protected:
  ProductSaveServiceTest() { world.add({CatalogSaveWorld::product("p_tea", "ชา", 20, "885001")}); }

  // Builds a fresh service on each call over the same world, so what one save leaves behind is
  // seen by the next only through the world's holders and store.
  ProductSaveService service() {
    return ProductSaveService({.catalog = world.catalog,
                               .ledger = world.ledger,
                               .patches = world.patches,
                               .alerts = world.alerts,
                               .notifications = world.notifications,
                               .sound = world.sound,
                               .scheduler = world.world.loop,
                               .clock = world.world.clock,
                               .contributeToCentral = [this](Product p) {
                                 contributed.push_back(std::move(p));
                                 return Future<void>::done();
                               }});
  }
  ProductSaveResult save(ProductSaveRequest request) { return world.world.settle(service().save(std::move(request))); }

  // The tea at a new price and stock, as the editor builds it.
  ProductSaveRequest teaChange(double price, double stock) {
    // Works on a copy, so the indexed tea keeps its old price and stock until a save succeeds. The
    // same indexed product goes along as original, which gives the save both sides of the change.
    Product record = *world.indexed("p_tea");
    record.price = price;
    record.stock = stock;
    return {
        .storeId = CatalogSaveWorld::kShop, .original = *world.indexed("p_tea"), .record = record, .barcode = "885001"};
  }
  // Carries no original, which marks the product as new, and brings along the category made for it
  // so that both are saved in one request.
  ProductSaveRequest newSnack() {
    Product record = CatalogSaveWorld::product("p_snack", "ขนม", 15, "885009");
    record.stock = 3;
    record.categoryId = "c_new";
    record.categoryName = "ขนมใหม่";
    return {.storeId = CatalogSaveWorld::kShop,
            .record = record,
            .barcode = "885009",
            .madeCategory = Category{.id = "c_new", .storeId = CatalogSaveWorld::kShop, .name = "ขนมใหม่"}};
  }

  CatalogSaveWorld world;
  std::vector<Product> contributed;
};

TEST_F(ProductSaveServiceTest, AStoredSaveChangesTheHoldersOnceAndOnlyAfterTheStoreAnswers) {
  // The service is a temporary that is destroyed at the end of this statement while the save is
  // still pending, so the running save must not depend on that object.
  Future<ProductSaveResult> pending = service().save(newSnack());
  ASSERT_FALSE(pending.isDone()) << "the device write runs off the loop";
  world.world.loop.runUntilIdle();
  // The worker may have answered meanwhile; until it has, nothing is in memory.
  if (!pending.isDone()) {
    EXPECT_EQ(world.indexed("p_snack"), nullptr) << "nothing in memory before the store answers";
    EXPECT_EQ(world.revisionChanges, 0);
  }

  const ProductSaveResult saved = world.world.settle(pending);
  ASSERT_TRUE(saved.ok()) << saved.message;
  EXPECT_EQ(saved.record.id, "p_snack");
  EXPECT_EQ(world.indexed("p_snack")->price, 15);
  EXPECT_EQ(world.ledger.of("p_snack"), 3);
  EXPECT_EQ(world.stored("p_snack")->name, "ขนม");
  EXPECT_EQ(world.revisionChanges, 1);
  EXPECT_EQ(world.categoryChanges, 1);
  ASSERT_EQ(world.catalog.categoriesProvider.value().size(), 1u);
  EXPECT_EQ(world.catalog.categoriesProvider.value()[0].id, "c_new");
  EXPECT_EQ(contributed.size(), 1u);

  // The same category saved again is not added twice.
  ProductSaveRequest again = newSnack();
  // A new id and no barcode keep the first snack's code from refusing this save, so only the
  // repeated category is put to the test.
  again.record.id = "p_snack2";
  again.record.barcodes = {};
  again.barcode = "";
  ASSERT_TRUE(save(again).ok());
  EXPECT_EQ(world.catalog.categoriesProvider.value().size(), 1u);
  EXPECT_EQ(world.categoryChanges, 1);
}

TEST_F(ProductSaveServiceTest, ARefusedWriteChangesNothingAndAnswersTheThaiFailure) {
  struct Case {
    const char* what;
    bool archivedElsewhere;
    ProductSaveRequest request;
    const char* message;
  };
  // The requests are built here, before the loop runs, so each holds the tea as first seeded. The
  // archived case comes last because its archive stays in the store for the rest of the test.
  const Case cases[] = {
      {"a new product on a full disk", false, newSnack(), "บันทึกข้อมูลในเครื่องไม่สำเร็จ"},
      {"a change on a full disk", false, teaChange(30, 4), "บันทึกข้อมูลในเครื่องไม่สำเร็จ"},
      {"a change of a product archived meanwhile", true, teaChange(30, 4), "สินค้านี้ถูกลบแล้ว กรุณาโหลดรายการใหม่"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.archivedElsewhere) {
      // Archives through the patches alone, which leaves the tea in the in-memory index. The save
      // thus starts from a product that looks live, and it is the store that refuses it.
      world.world.settle(world.patches.archive(CatalogSaveWorld::kShop, *world.indexed("p_tea")));
    } else {
      world.failWrites(true);
    }
    const int revisions = world.revisionChanges;
    const ProductSaveResult answer = save(c.request);
    world.failWrites(false);
    EXPECT_EQ(answer.outcome, ProductSaveResult::Outcome::refused);
    EXPECT_EQ(answer.message, c.message);
    EXPECT_EQ(world.indexed("p_snack"), nullptr);
    // The price of 30 and stock of 4 that were asked for must not show: the tea stays at 20 with
    // 10 in the ledger.
    EXPECT_EQ(world.indexed("p_tea")->price, 20);
    EXPECT_EQ(world.ledger.of("p_tea"), 10);
    EXPECT_EQ(world.ledger.of("p_snack"), 0);
    EXPECT_EQ(world.revisionChanges, revisions);
    EXPECT_EQ(world.categoryChanges, 0);
    EXPECT_TRUE(world.notifications.entries().empty());
    EXPECT_TRUE(contributed.empty());
  }
}

TEST_F(ProductSaveServiceTest, ABarcodeHeldByAnotherProductIsRefusedBeforeAnyWrite) {
  world.add({CatalogSaveWorld::product("p_other", "อื่น", 10, "88551")});
  ProductSaveRequest taken = newSnack();
  // Differs from the other product's 88551 only by leading zeros, and still counts as the same
  // code.
  taken.barcode = "0088551";
  taken.record.barcodes = {"0088551"};
  const ProductSaveResult answer = save(taken);
  EXPECT_EQ(answer.outcome, ProductSaveResult::Outcome::invalid);
  EXPECT_EQ(answer.message, "บาร์โค้ดนี้ใช้กับสินค้าอื่นแล้ว กรุณาเปลี่ยนเลข");
  EXPECT_FALSE(world.stored("p_snack"));
  EXPECT_EQ(world.revisionChanges, 0);

  // A product's own first barcode is not checked, even when another holds it.
  Product tea = *world.indexed("p_tea");
  tea.barcodes = {"88551"};
  // Writes straight to the index, past the save's own check, so that the tea and p_other both hold
  // 88551.
  world.catalog.catalogIndexProvider().upsert(tea);
  ProductSaveRequest own = teaChange(20, 10);
  own.barcode = "88551";
  EXPECT_TRUE(save(own).ok());
}

TEST_F(ProductSaveServiceTest, APriceChangeBeyondTheToleranceIsLoggedAndANewProductAnnounced) {
  ASSERT_TRUE(save(teaChange(25, 10)).ok());
  ASSERT_EQ(world.notifications.entries().size(), 1u);
  const ShopNotification adjusted = world.notifications.entries().front();
  EXPECT_EQ(adjusted.title, "ปรับราคา");
  EXPECT_EQ(adjusted.body, "ชา · 20 → 25 บาท");
  EXPECT_EQ(adjusted.type, ShopNotificationType::priceAdjust);
  EXPECT_EQ(adjusted.amount, 25);
  // The first save left the indexed price at 25, so this change is only 0.00005 and adds no entry.
  ASSERT_TRUE(save(teaChange(25.00005, 10)).ok());
  EXPECT_EQ(world.notifications.entries().size(), 1u) << "within 0.0001";

  ASSERT_TRUE(save(newSnack()).ok());
  EXPECT_EQ(world.notifications.entries().size(), 2u);
  // New entries go to the front, so the front one is now the snack's and the price entry sits
  // behind it.
  EXPECT_NE(world.notifications.entries().front().title, "ปรับราคา");
}

TEST(ProductSaveBarcodeTest, TheBarcodeCheckIgnoresLeadingZerosAndTheProductItself) {
  CatalogIndex index;
  Product other;
  other.id = "p_other";
  other.barcodes = {"88551"};
  Product self;
  self.id = "p_self";
  self.barcodes = {"777"};
  index.upsert(other);
  index.upsert(self);
  EXPECT_TRUE(barcodeHeldByOther(index, "0088551", "p_self"));
  // Spaces around the code are dropped, and an empty id excludes no product from the search.
  EXPECT_TRUE(barcodeHeldByOther(index, " 88551 ", ""));
  // 0777 matches 777, but its only holder is the product being saved.
  EXPECT_FALSE(barcodeHeldByOther(index, "0777", "p_self"));
  EXPECT_FALSE(barcodeHeldByOther(index, "12345", "p_self"));
  EXPECT_FALSE(barcodeIsNewFor(self, "777"));
  EXPECT_TRUE(barcodeIsNewFor(self, "778"));
  // Without an earlier product, the code counts as new.
  EXPECT_TRUE(barcodeIsNewFor(std::nullopt, "1"));
  EXPECT_EQ(priceAdjustBody("ชา", 20, 25), "ชา · 20 → 25 บาท");
}

}  // namespace
}  // namespace tamberlo
