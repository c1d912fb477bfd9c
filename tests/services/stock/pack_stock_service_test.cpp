/*
 * Breaks packs into pieces and links or unlinks a pack and its piece, then compares the catalogue
 * index, the stock ledger and the stored rows. A change is first written to the device as patches;
 * after that the memory follows and the revision moves once. The service answers with a notice for
 * the user, which is empty when there was nothing to do. Refused writes are simulated to show that
 * memory stays as it was.
 */
#include "services/stock/pack_stock_service.hpp"

#include <gtest/gtest.h>

#include "tests/support/catalog_save_world.hpp"

namespace tamberlo {
namespace {

using testing::CatalogSaveWorld;

struct PackStockServiceTest : ::testing::Test {
  // The world is a member and so is ready before this body runs. Water is the piece, crate a
  // linked pack of 12 with 3 in stock, and off a pack with no link yet.
  PackStockServiceTest() {
    Product water = CatalogSaveWorld::product("water", "น้ำดื่ม").copyWith({.unit = "ขวด"});
    Product crate =
        CatalogSaveWorld::product("crate", "น้ำดื่มลัง")
            .copyWith({.unit = "ลัง", .stock = 3.0, .packOfId = std::optional<std::string>("water"), .packQty = 12.0});
    Product off = CatalogSaveWorld::product("off", "ยกเลิกแล้ว").copyWith({.unit = "ลัง", .stock = 1.0});
    world.add({water, crate, off});
  }

  CatalogIndex& index() { return world.catalog.catalogIndexProvider(); }
  PackLinkRow crateRow() { return {*index().byId("crate"), *index().byId("water")}; }
  std::string settle(Future<std::string> pending) { return world.world.settle(std::move(pending)); }

  CatalogSaveWorld world;
  PackStockService service{world.catalog, world.ledger, world.patches};
  const std::string shop = CatalogSaveWorld::kShop;
  const DateTime now = world.world.clock.now();
};

TEST_F(PackStockServiceTest, BreakingMovesBothLedgerLevelsOrIsRefused) {
  const PackLinkRow row = crateRow();
  // Half a crate is 0.5 × 12 = 6 pieces: the crate falls from 3 to 2.5 and water rises from 10 to
  // 16.
  EXPECT_EQ(settle(service.breakPacks(shop, row, 0.5, now)), "แตก 0.5 ลัง → ได้ 6 ขวด");
  EXPECT_EQ(world.ledger.of("crate"), 2.5);
  EXPECT_EQ(world.ledger.of("water"), 16);
  EXPECT_EQ(index().byId("water")->stock, 16);
  EXPECT_EQ(world.stored("water")->stock, 16) << "stored with its stock";
  // Takes the crate to exactly 0, which is allowed, and adds 2.5 × 12 = 30 for a total of 46. One
  // more crate is then refused with 0 left.
  EXPECT_EQ(settle(service.breakPacks(shop, row, 2.5, now)), "แตก 2.5 ลัง → ได้ 30 ขวด");
  EXPECT_EQ(world.ledger.of("crate"), 0) << "exactly the pack stock";
  EXPECT_EQ(settle(service.breakPacks(shop, row, 1, now)), "สต็อกลังไม่พอ (คงเหลือ 0)");
  EXPECT_EQ(world.ledger.of("water"), 46);
  const int revisions = world.revisionChanges;
  // A quantity of zero gives an empty notice and leaves the revision alone.
  EXPECT_EQ(settle(service.breakPacks(shop, row, 0, now)), "");
  EXPECT_EQ(world.revisionChanges, revisions) << "a refused break moves nothing";
}

TEST_F(PackStockServiceTest, LinkingAndUnlinkingTouchOnlyTheirProducts) {
  const Product water = *index().byId("water");
  EXPECT_EQ(settle(service.link(shop, water, water, 2, "ลัง", now)), "ห้ามผูกสินค้ากับตัวเอง");
  EXPECT_FALSE(world.stored("water"));
  // Another pack for the same piece leaves the first link in place.
  EXPECT_EQ(settle(service.link(shop, *index().byId("off"), water, 24, " ", now)), "ผูกแล้ว · 1 ลัง = 24 ขวด")
      << "a blank unit keeps the pack's own";
  EXPECT_EQ(index().byId("water")->breakPackId, "off");
  EXPECT_EQ(world.stored("water")->breakPackId, "off");
  // The two sides of a link are separate fields: two packs may name the same piece, while the
  // piece names just the pack linked last.
  EXPECT_EQ(index().byId("crate")->packOfId, "water");
  // Unlinking the first pack leaves the piece's back-reference to the other.
  settle(service.unlink(shop, *index().byId("crate"), now));
  EXPECT_EQ(index().byId("crate")->packQty, 0);
  EXPECT_FALSE(index().byId("crate")->packOfId);
  EXPECT_EQ(index().byId("water")->breakPackId, "off");
  // This pack is the one the piece refers to, so unlinking it clears the reference on both the
  // index and the stored row.
  settle(service.unlink(shop, *index().byId("off"), now));
  EXPECT_FALSE(index().byId("water")->breakPackId);
  EXPECT_FALSE(world.stored("water")->breakPackId);
}

// Memory never runs ahead of the device: until the patches are stored, and
// when they are refused, the catalogue and the ledger stay as they were.
TEST_F(PackStockServiceTest, NothingIsHeldBeforeOrWithoutTheStoredPatches) {
  const struct {
    const char* name;
    // Takes the fixture and reads its products when called, so that a case works on what the
    // earlier ones left behind.
    std::function<Future<std::string>(PackStockServiceTest&)> change;
  } cases[] = {
      {"break", [](PackStockServiceTest& t) { return t.service.breakPacks(t.shop, t.crateRow(), 1, t.now); }},
      {"link",
       [](PackStockServiceTest& t) {
         return t.service.link(t.shop, *t.index().byId("off"), *t.index().byId("water"), 6, "ลัง", t.now);
       }},
      {"unlink", [](PackStockServiceTest& t) { return t.service.unlink(t.shop, *t.index().byId("crate"), t.now); }},
  };
  for (const auto& c : cases) {
    // The stored run comes first and its result stays for the next one. After the first break the
    // crate holds 2, and that is the level the refused break must keep.
    for (const bool refused : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (refused ? " refused" : " stored"));
      const Product crate = *index().byId("crate");
      const Product water = *index().byId("water");
      const double crateStock = world.ledger.of("crate");
      const int revisions = world.revisionChanges;
      world.failWrites(refused);
      Future<std::string> pending = c.change(*this);
      // A change that is already done has no moment in between to look at, so these checks apply
      // while the write is still out.
      if (!pending.isDone()) {
        EXPECT_EQ(index().byId("crate")->packOfId, crate.packOfId) << "not before the store answers";
        EXPECT_EQ(index().byId("water")->breakPackId, water.breakPackId);
        EXPECT_EQ(world.ledger.of("crate"), crateStock);
        EXPECT_EQ(world.revisionChanges, revisions);
      }
      const std::string notice = settle(std::move(pending));
      world.failWrites(false);
      if (!refused) {
        // One step of the revision per change, even where two products are patched.
        EXPECT_EQ(world.revisionChanges, revisions + 1);
        continue;
      }
      EXPECT_FALSE(notice.empty()) << "the device's reason";
      EXPECT_EQ(index().byId("crate")->packOfId, crate.packOfId);
      EXPECT_EQ(index().byId("crate")->stock, crate.stock);
      EXPECT_EQ(index().byId("water")->breakPackId, water.breakPackId);
      EXPECT_EQ(world.ledger.of("crate"), crateStock);
      EXPECT_EQ(world.revisionChanges, revisions);
    }
  }
}

}  // namespace
}  // namespace tamberlo
