/*
 * Runs withdrawals through the service and checks that everything holding a stock level agrees
 * afterwards. The withdraw and level stores work on one device's preferences, while the catalogue,
 * ledger and notification log come from the save world. A withdrawal is first stored, then the
 * ledger and the catalogue move, and the log gains an entry; a refused commit must leave all of
 * them alone. Results arrive as futures, so a test has to settle them before it reads any final
 * state.
 */
#include "services/stock/stock_withdraw_service.hpp"

#include <gtest/gtest.h>

#include "core/shell_errors.hpp"
#include "services/stock_levels/stock_level_store.hpp"
#include "tests/support/catalog_save_world.hpp"

namespace tamberlo {
namespace {

using testing::CatalogSaveWorld;

struct StockWithdrawServiceTest : ::testing::Test {
  StockWithdrawServiceTest() {
    // Both products start at a stock of 10, the figure the later expectations count down from.
    world.add({CatalogSaveWorld::product("p_tea", "ชา"), CatalogSaveWorld::product("p_milk", "นม")});
  }

  // The note is padded with spaces on purpose: the logged body is expected to end in the bare
  // word, which shows that the text gets trimmed on its way.
  NewStockWithdraw request(std::vector<StockWithdrawLine> lines) const {
    return {.storeId = CatalogSaveWorld::kShop,
            .lines = std::move(lines),
            .reason = StockWithdrawReason::damage,
            .note = " เน่า ",
            .actor = "เอ"};
  }
  StockWithdraw settle(const Future<StockWithdraw>& pending) { return world.world.settle(pending); }

  // Declaration order matters from here on. The device is a reference into the world, both stores
  // are built from the device, and the service is wired to the stores, so each member needs the
  // ones above it to exist already.
  CatalogSaveWorld world;
  testing::StoreDevice& device = world.world.a;
  StockWithdrawStore withdraws{device.preferences, device.fence, device.listSync, world.world.clock, device.logger};
  StockLevelStore levels{device.preferences, world.world.loop, world.world.clock};
  StockWithdrawService service{{.catalog = world.catalog,
                                .ledger = world.ledger,
                                .levels = levels,
                                .withdraws = withdraws,
                                .notifications = world.notifications,
                                .alerts = world.alerts}};
};

TEST_F(StockWithdrawServiceTest, AStoredWithdrawalTakesItsLinesOffEveryHolder) {
  world.ledger.set("p_tea", 7);  // sold meanwhile: the catalogue still says 10
  const StockWithdraw stored =
      settle(service.withdraw(request({{.productId = "p_tea", .productName = "ชา", .qty = 2, .unitCost = 12},
                                       {.productId = "p_gone", .productName = "หาย", .qty = 1, .unitCost = 0}}),
                              world.world.clock.now()));
  EXPECT_EQ(stored.lines.size(), 2u);
  EXPECT_EQ(withdraws.items().size(), 1u);
  // 7 - 2 = 5. Counting from the catalogue's stale 10 would give 8 and bring back the units sold
  // meanwhile.
  EXPECT_EQ(world.ledger.of("p_tea"), 5) << "from the ledger's level";
  EXPECT_EQ(world.indexed("p_tea")->stock, 5);
  EXPECT_EQ(world.ledger.of("p_gone"), -1) << "a product missing from the catalogue moves the ledger";
  EXPECT_EQ(world.indexed("p_milk")->stock, 10);
  EXPECT_EQ(world.revisionChanges, 1);
  // Reads the levels back through the level store, which shows that the new level was saved with
  // the withdrawal and not just held by the ledger.
  const std::shared_ptr<const StoredStockLevels> kept = world.world.settle(levels.load(CatalogSaveWorld::kShop));
  ASSERT_TRUE(kept->contains("p_tea"));
  EXPECT_EQ(kept->at("p_tea").level, 5);
  // Must stop the test when the log is empty, since front() on an empty list is undefined.
  ASSERT_FALSE(world.notifications.entries().empty());
  const ShopNotification& logged = world.notifications.entries().front();
  EXPECT_EQ(logged.title, "เบิกสินค้าใช้ในร้าน");
  EXPECT_EQ(logged.body, "ของเสีย / ชำรุด · ชา, หาย · เน่า");
  // Quantity times unit cost over all lines: 2 * 12 + 1 * 0 = 24.
  EXPECT_EQ(logged.amount, 24);
}

// The withdrawal reaches the device's list before any holder moves: a
// listener of the list still reads the old stock.
TEST_F(StockWithdrawServiceTest, TheLedgerMovesOnlyOnceTheWithdrawalIsStored) {
  std::vector<double> seen;
  Subscription watch = withdraws.listen([&] { seen.push_back(world.ledger.of("p_tea")); });
  Future<StockWithdraw> pending = service.withdraw(
      request({{.productId = "p_tea", .productName = "ชา", .qty = 3, .unitCost = 12}}), world.world.clock.now());
  // The future may already be done when withdraw returns, so the old stock is checked just while
  // it is pending.
  if (!pending.isDone()) EXPECT_EQ(world.indexed("p_tea")->stock, 10) << "not before the store answers";
  settle(pending);
  ASSERT_FALSE(seen.empty());
  // The first value seen is the one that counts: 10 at the moment the list changed, and 10 - 3 = 7
  // once the future has settled.
  EXPECT_EQ(seen.front(), 10);
  EXPECT_EQ(world.ledger.of("p_tea"), 7);
  EXPECT_EQ(world.indexed("p_tea")->stock, 7);
}

// A refused commit stores neither the withdrawal nor its levels, and no
// holder keeps them: a later write cannot store the record alone.
TEST_F(StockWithdrawServiceTest, ARefusedCommitLeavesTheListTheLedgerAndTheCatalogueAsTheyWere) {
  world.failWrites(true);
  Future<StockWithdraw> refused = service.withdraw(
      request({{.productId = "p_tea", .productName = "ชา", .qty = 3, .unitCost = 12}}), world.world.clock.now());
  EXPECT_THROW(settle(refused), StateError);
  EXPECT_TRUE(withdraws.items().empty());
  EXPECT_EQ(world.ledger.of("p_tea"), 10);
  EXPECT_EQ(world.indexed("p_tea")->stock, 10);
  EXPECT_TRUE(world.notifications.entries().empty());
  EXPECT_FALSE(device.preferences.containsKey(StockLevelStore::keyFor(CatalogSaveWorld::kShop, "p_tea")));

  world.failWrites(false);
  // Writes the same list again, this time for milk. Had the refused tea record lingered in memory,
  // it would be stored along with this one and the list would hold two.
  settle(service.withdraw(request({{.productId = "p_milk", .productName = "นม", .qty = 1, .unitCost = 12}}),
                          world.world.clock.now()));
  ASSERT_EQ(withdraws.items().size(), 1u);
  EXPECT_EQ(withdraws.items().front().lines.front().productId, "p_milk");
  EXPECT_EQ(world.ledger.of("p_tea"), 10);
}

}  // namespace
}  // namespace tamberlo
