#include "services/catalog/sku_promo_price_service.hpp"

#include <gtest/gtest.h>

#include "tests/support/catalog_save_world.hpp"

namespace tamberlo {
namespace {

using testing::CatalogSaveWorld;

struct SkuPromoPriceServiceTest : ::testing::Test {
  SkuPromoPriceServiceTest() { world.add({CatalogSaveWorld::product("p_tea", "ชา", 20, "885001")}); }

  Product promoted() const { return world.indexed("p_tea")->copyWith({.enablePromo = true, .promoPrice = 15}); }

  CatalogSaveWorld world;
  SkuPromoPriceService service{world.patches, world.catalog};
};

TEST_F(SkuPromoPriceServiceTest, ThePromoPriceIsStoredBeforeTheCatalogueShowsIt) {
  world.ledger.set("p_tea", 4);  // sold meanwhile: the page's copy says 10
  Future<std::optional<std::string>> pending = service.save(CatalogSaveWorld::kShop, promoted());
  world.world.loop.runUntilIdle();
  if (!pending.isDone()) EXPECT_FALSE(world.indexed("p_tea")->enablePromo) << "not before the store answers";
  const std::optional<std::string> refusal = world.world.settle(pending);
  EXPECT_EQ(refusal, std::nullopt);
  EXPECT_TRUE(world.indexed("p_tea")->enablePromo);
  EXPECT_EQ(world.indexed("p_tea")->promoPrice, 15);
  EXPECT_EQ(world.stored("p_tea")->promoPrice, 15);
  EXPECT_EQ(world.revisionChanges, 1);
  EXPECT_EQ(world.ledger.of("p_tea"), 4) << "the ledger is not the page's to write";
}

TEST_F(SkuPromoPriceServiceTest, ARefusedPatchLeavesTheCatalogueAndAnswersTheReason) {
  world.failWrites(true);
  const std::optional<std::string> refusal = world.world.settle(service.save(CatalogSaveWorld::kShop, promoted()));
  world.failWrites(false);
  ASSERT_TRUE(refusal);
  EXPECT_FALSE(refusal->empty());
  EXPECT_FALSE(world.indexed("p_tea")->enablePromo);
  EXPECT_EQ(world.revisionChanges, 0);
  EXPECT_FALSE(world.stored("p_tea"));
}

}  // namespace
}  // namespace tamberlo
