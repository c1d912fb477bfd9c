/*
 * Checks that archiving a product and undoing it change the in-memory catalogue only once the
 * device write has answered, and leave it alone when that write fails or another shop is signed in
 * by then. The fixture seeds one product, and each test settles the service's futures on the loop
 * inside CatalogSaveWorld, then compares the index and the revision count.
 */
#include "services/catalog/product_archive_service.hpp"

#include <gtest/gtest.h>

#include "tests/support/catalog_save_world.hpp"

namespace tamberlo {
namespace {

using testing::CatalogSaveWorld;

struct ProductArchiveServiceTest : ::testing::Test {
  ProductArchiveServiceTest() { world.add({tea}); }

  bool run(Future<bool> change) { return world.world.settle(change); }

  const Product tea = CatalogSaveWorld::product("p_tea", "ชา", 20, "885001");
  CatalogSaveWorld world;
  std::string signedIn = CatalogSaveWorld::kShop;
  // The lambda reads signedIn at each call, so a test switches shops by assigning the field. The
  // service is built from members of world, which must therefore stay declared above it.
  ProductArchiveService service{world.patches, world.catalog, [this](const std::string& id) { return id == signedIn; }};
};

TEST_F(ProductArchiveServiceTest, AnArchiveAndItsUndoChangeTheCatalogueOnlyAfterTheDevice) {
  Future<bool> pending = service.archive(CatalogSaveWorld::kShop, tea);
  world.world.loop.runUntilIdle();
  if (!pending.isDone()) EXPECT_NE(world.indexed("p_tea"), nullptr) << "not before the store answers";
  ASSERT_TRUE(run(pending));
  EXPECT_EQ(world.indexed("p_tea"), nullptr);
  EXPECT_EQ(world.catalog.catalogIndexProvider().byBarcode("885001"), nullptr);
  EXPECT_EQ(world.revisionChanges, 1);

  ASSERT_TRUE(run(service.restore(CatalogSaveWorld::kShop, tea)));
  ASSERT_NE(world.indexed("p_tea"), nullptr);
  EXPECT_EQ(world.indexed("p_tea")->name, "ชา");
  EXPECT_EQ(world.revisionChanges, 2);
}

TEST_F(ProductArchiveServiceTest, ARefusedWriteOrAnotherShopLeavesTheCatalogueAsItWas) {
  struct Case {
    const char* what;
    bool fullDisk;
    const char* signedIn;
    bool stored;
  };
  const Case cases[] = {
      {"the device refuses the archive", true, CatalogSaveWorld::kShop, false},
      {"the shop changed before the device answered", false, "0899999999", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    world.failWrites(c.fullDisk);
    signedIn = c.signedIn;
    const int revisions = world.revisionChanges;
    EXPECT_EQ(run(service.archive(CatalogSaveWorld::kShop, tea)), c.stored);
    world.failWrites(false);
    EXPECT_NE(world.indexed("p_tea"), nullptr);
    EXPECT_EQ(world.revisionChanges, revisions);
    // With another shop signed in the archive still answers true, because the device took it, so
    // the stored product is put back.
    if (c.stored) ASSERT_TRUE(run(service.restore(CatalogSaveWorld::kShop, tea)));
  }
}

}  // namespace
}  // namespace tamberlo
