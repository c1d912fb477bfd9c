/*
 * Checks two ways of changing a product's promotion. Saving a promo price writes a patch to
 * storage first and updates the catalogue and its revision only once that succeeds, answering with
 * a reason when it is refused. The switches, for one product or a whole list, touch the catalogue
 * alone, and the list version spreads its work over turns of the scheduler.
 */
#include "services/catalog/sku_promo_price_service.hpp"

#include <gtest/gtest.h>

#include "tests/support/catalog_save_world.hpp"

namespace tamberlo {
namespace {

using testing::CatalogSaveWorld;

struct SkuPromoPriceServiceTest : ::testing::Test {
  // Puts the product in the catalogue only. Nothing is stored for it yet, so a later stored copy
  // proves that a patch was written.
  SkuPromoPriceServiceTest() { world.add({CatalogSaveWorld::product("p_tea", "ชา", 20, "885001")}); }

  Product promoted() const { return world.indexed("p_tea")->copyWith({.enablePromo = true, .promoPrice = 15}); }

  CatalogSaveWorld world;
  SkuPromoPriceService service{world.patches, world.catalog};
};

TEST_F(SkuPromoPriceServiceTest, ThePromoPriceIsStoredBeforeTheCatalogueShowsIt) {
  world.ledger.set("p_tea", 4);  // sold meanwhile: the page's copy says 10
  Future<std::optional<std::string>> pending = service.save(CatalogSaveWorld::kShop, promoted());
  world.world.loop.runUntilIdle();
  // The save may already be finished after the loop goes idle, so the order of events is checked
  // only while it is still pending.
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
  // Writes keep failing until the save has settled, so its outcome comes from the refusal. The
  // reason is returned as text, not thrown, and neither the catalogue nor the revision moves.
  world.failWrites(true);
  const std::optional<std::string> refusal = world.world.settle(service.save(CatalogSaveWorld::kShop, promoted()));
  world.failWrites(false);
  ASSERT_TRUE(refusal);
  EXPECT_FALSE(refusal->empty());
  EXPECT_FALSE(world.indexed("p_tea")->enablePromo);
  EXPECT_EQ(world.revisionChanges, 0);
  EXPECT_FALSE(world.stored("p_tea"));
}

// The list's switches change the catalogue only, and move the revision
// only for a product they changed.
TEST_F(SkuPromoPriceServiceTest, TheSwitchChangesTheCatalogueOnly) {
  const struct {
    const char* id;
    bool on;
    bool changed;
  } cases[] = {{"p_tea", true, true}, {"p_tea", true, false}, {"p_gone", true, false}, {"p_tea", false, true}};
  // The rows share one catalogue and depend on their order: the first turns the promotion on, the
  // second finds it already on, the third names an unknown product, and the fourth turns it off
  // again.
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.id) + (c.on ? " on" : " off"));
    const int revisions = world.revisionChanges;
    EXPECT_EQ(service.switchPromo(c.id, c.on), c.changed);
    EXPECT_EQ(world.revisionChanges, revisions + (c.changed ? 1 : 0));
    if (world.indexed(c.id)) EXPECT_EQ(world.indexed(c.id)->enablePromo, c.on);
  }
  EXPECT_FALSE(world.stored("p_tea")) << "no patch";
}

TEST_F(SkuPromoPriceServiceTest, TheSwitchForAllRunsInChunksAndMovesTheRevisionOnce) {
  auto ids = std::make_shared<std::vector<std::string>>();
  std::vector<Product> products;
  // Two full chunks and one product more, so the work cannot finish within the first or second
  // chunk.
  for (size_t i = 0; i < SkuPromoPriceService::kBulkChunk * 2 + 1; ++i) {
    products.push_back(CatalogSaveWorld::product("p_" + std::to_string(i), "ของ " + std::to_string(i)));
    ids->push_back(products.back().id);
  }
  world.add(products);
  // p_0 is already on and p_gone is unknown, so neither counts as switched; that is the 2 taken
  // off the list's size below. The revision is read after this call because the single switch
  // moves it too.
  service.switchPromo("p_0", true);
  ids->push_back("p_gone");
  const int revisions = world.revisionChanges;
  std::vector<std::string> heard;
  // The list is held by a shared pointer because the work goes on after this call returns. The
  // first chunk runs within the call, so p_1 is on at once, while the first id of the second chunk
  // waits for a later turn.
  service.switchAllPromo(
      world.world.loop, ids, true,
      [&](int64_t switched) {
        heard.push_back("switched " + std::to_string(switched));
        EXPECT_EQ(world.revisionChanges, revisions) << "before the revision moves";
      },
      [&] { heard.push_back("finished"); });
  EXPECT_TRUE(heard.empty()) << "the rest waits for later turns";
  EXPECT_TRUE(world.indexed("p_1")->enablePromo);
  EXPECT_FALSE(world.indexed(ids->at(SkuPromoPriceService::kBulkChunk))->enablePromo);
  world.world.loop.runUntilIdle();
  // The count arrives once, for all chunks together, and before the finish callback. The revision
  // moves a single step, however many products changed.
  EXPECT_EQ(heard, (std::vector<std::string>{"switched " + std::to_string(ids->size() - 2), "finished"}));
  EXPECT_EQ(world.revisionChanges, revisions + 1);
  EXPECT_TRUE(world.indexed(ids->at(ids->size() - 2))->enablePromo);
  EXPECT_FALSE(world.stored("p_1")) << "no patch";
}

}  // namespace
}  // namespace tamberlo
