/*
 * Checks the quick add path, where a product goes to the device first and only then into the index
 * and ledger, the log and the central contribution. The fixture passes the store write, the log
 * and the contribution in as callbacks, so a test can make the write fail and see which later
 * steps ran. One test follows a successful add through all of them, the other shows that a refusal
 * reaches none.
 */
#include "services/catalog/quick_add_product_service.hpp"

#include <gtest/gtest.h>

#include "core/shell_errors.hpp"
#include "tests/support/catalog_save_world.hpp"

namespace tamberlo {
namespace {

using testing::CatalogSaveWorld;

class QuickAddProductServiceTest : public ::testing::Test {
 protected:
  QuickAddProductServiceTest() {
    // A level left under the new id shows whether the ledger was written.
    world.ledger.set("p_quick", 7);
  }

  QuickAddProductService service() {
    return QuickAddProductService({.catalog = world.catalog,
                                   .ledger = world.ledger,
                                   .scheduler = world.world.loop,
                                   .storePatch =
                                       [this](std::string storeId, Product product) {
                                         // Fails the write before it gets to the patches, standing
                                         // for a store that gives its own reason. While refusal is
                                         // null, the write goes on to the real patches.
                                         if (refusal) return Future<void>::failed(StateError(refusal));
                                         return world.patches.upsert(std::move(storeId), std::move(product));
                                       },
                                   .logNewProduct = [this](const Product& p) { logged.push_back(p.id); },
                                   .contributeToCentral =
                                       [this](Product p) {
                                         offered.push_back(p.id);
                                         return Future<void>::done();
                                       }});
  }
  static Product quick() {
    Product p = CatalogSaveWorld::product("p_quick", "ไข่ไก่", 5, "8850000000011");
    // Zero stock differs from the 7 preset in the ledger, so a ledger write can be told from no
    // write.
    p.stock = 0;
    p.cost = 0;
    return p;
  }

  CatalogSaveWorld world;
  const char* refusal = nullptr;
  std::vector<std::string> logged;
  std::vector<std::string> offered;
};

TEST_F(QuickAddProductServiceTest, TheProductEntersTheCatalogueOnlyOnceTheDeviceHoldsIt) {
  // The service object is gone after this statement while the add is still pending, so the add has
  // to finish without it.
  Future<ProductSaveResult> pending = service().add(CatalogSaveWorld::kShop, quick());
  ASSERT_FALSE(pending.isDone()) << "the device write runs off the loop";
  world.world.loop.runUntilIdle();
  // The worker may have answered meanwhile; until it has, nothing is in memory.
  if (!pending.isDone()) {
    EXPECT_EQ(world.indexed("p_quick"), nullptr) << "nothing in memory before the store answers";
    EXPECT_TRUE(logged.empty());
  }

  const ProductSaveResult added = world.world.settle(pending);
  ASSERT_TRUE(added.ok()) << added.message;
  EXPECT_EQ(added.record.id, "p_quick");
  ASSERT_NE(world.catalog.catalogIndexProvider().byBarcode("8850000000011"), nullptr);
  EXPECT_EQ(world.catalog.catalogIndexProvider().byBarcode("8850000000011")->id, "p_quick");
  // The preset 7 has been replaced by the product's own stock of 0.
  EXPECT_EQ(world.ledger.of("p_quick"), 0);
  EXPECT_EQ(world.stored("p_quick")->name, "ไข่ไก่");
  EXPECT_EQ(world.revisionChanges, 1);
  EXPECT_EQ(world.categoryChanges, 0) << "a quick product joins no category";
  EXPECT_EQ(logged, std::vector<std::string>{"p_quick"});
  EXPECT_EQ(offered, std::vector<std::string>{"p_quick"});
}

TEST_F(QuickAddProductServiceTest, ARefusedWriteLeavesNoProductInMemoryAndAnswersWhy) {
  struct Case {
    const char* what;
    bool fullDisk;
    const char* refusal;
    const char* message;
  };
  const Case cases[] = {
      {"the device's write fails", true, nullptr, "บันทึกข้อมูลในเครื่องไม่สำเร็จ"},
      {"the store refuses with its reason", false, "สินค้านี้ถูกลบแล้ว กรุณาโหลดรายการใหม่", "สินค้านี้ถูกลบแล้ว กรุณาโหลดรายการใหม่"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Both kinds of refusal are set on every pass, so nothing carries over from the case before. A
    // failed device write answers with the general message, while a StateError from the store has
    // its own text passed on unchanged.
    world.failWrites(c.fullDisk);
    refusal = c.refusal;
    const ProductSaveResult answer = world.world.settle(service().add(CatalogSaveWorld::kShop, quick()));
    world.failWrites(false);
    EXPECT_EQ(answer.outcome, ProductSaveResult::Outcome::refused);
    EXPECT_EQ(answer.message, c.message);
    EXPECT_EQ(world.indexed("p_quick"), nullptr);
    EXPECT_EQ(world.catalog.catalogIndexProvider().byBarcode("8850000000011"), nullptr);
    // Still the preset level: a refused add must not reset the stock to 0.
    EXPECT_EQ(world.ledger.of("p_quick"), 7);
    EXPECT_EQ(world.revisionChanges, 0);
    EXPECT_TRUE(logged.empty()) << "a product the device lacks is not announced";
    EXPECT_TRUE(offered.empty());
  }
  // Checked after both cases, so neither attempt may have left a record on the device.
  EXPECT_FALSE(world.stored("p_quick"));
}

}  // namespace
}  // namespace tamberlo
