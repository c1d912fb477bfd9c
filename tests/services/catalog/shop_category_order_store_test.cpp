/*
 * Checks the store that keeps a shop's category order on the device and in step with a cloud
 * document. Tests seed the local text, the cloud document or both, run a load, save or pull to its
 * end, then compare the two sides. The stored object carries the order, a revision and a pending
 * flag, and the flag marks a local save that the cloud has not yet taken.
 */
#include "services/catalog/shop_category_order_store.hpp"

#include <gtest/gtest.h>

#include "core/demo_shop.hpp"
#include "platform/time/format_error.hpp"
#include "tests/support/store_world.hpp"

namespace tamberlo {
namespace {

using Ids = std::vector<std::string>;
constexpr const char* kCategoryOrderShop = "0891112222";

class ShopCategoryOrderStoreTest : public ::testing::Test {
 protected:
  // Drives the simulated world until the future is done and returns its value; a failed future
  // throws here, which the FormatError check relies on.
  template <class T>
  T settle(Future<T> future) {
    return world.settle(future);
  }
  nlohmann::ordered_json stored(const std::string& shop = kCategoryOrderShop) {
    auto text = world.a.preferences.getString(ShopCategoryOrderStore::keyOf(shop));
    return text ? nlohmann::ordered_json::parse(*text) : nlohmann::ordered_json();
  }

  testing::StoreWorld world;
  ShopCategoryOrderStore store{world.a.till.services(), world.a.preferences};
};

TEST_F(ShopCategoryOrderStoreTest, CleansIdsAndReadsTheOlderBareList) {
  // Ids are trimmed before duplicates are removed, so " a " and "a" become one. Null and empty
  // entries are dropped and the number 3 becomes text.
  EXPECT_EQ(cleanOrderIds({" a ", nullptr, 3, "", "a"}), (Ids{"a", "3"}));
  world.a.preferences.setString(ShopCategoryOrderStore::keyOf(kCategoryOrderShop), R"([" c2", "c1"])");
  EXPECT_EQ(settle(store.loadOrderedIds(kCategoryOrderShop)), (Ids{"c2", "c1"}));
  // An order that is not a list is refused with an error instead of being read as empty, while a
  // blank shop id simply has no order.
  world.a.preferences.setString(ShopCategoryOrderStore::keyOf(kCategoryOrderShop), R"({"order": 5})");
  EXPECT_THROW(settle(store.loadOrderedIds(kCategoryOrderShop)), FormatError);
  EXPECT_TRUE(settle(store.loadOrderedIds(" ")).empty());
}

TEST_F(ShopCategoryOrderStoreTest, SyncPutsTheCloudsOrderFirstAndSavesItClean) {
  world.putDocument("shopCategoryOrder/0891112222", {{"storeId", kCategoryOrderShop}, {"order", {"x", "y"}}});
  // The cloud's x and y keep their places and z, known only locally, is appended. The merge is not
  // a new local save, so the revision stays r1.
  world.a.preferences.setString(ShopCategoryOrderStore::keyOf(kCategoryOrderShop),
                                R"({"order": ["y", "z", "x"], "revision": "r1", "pending": false})");
  EXPECT_TRUE(settle(store.pullFromCloud(kCategoryOrderShop)).ok);
  EXPECT_EQ(world.document("shopCategoryOrder/0891112222")["order"], nlohmann::ordered_json({"x", "y", "z"}));
  EXPECT_EQ(stored()["order"], nlohmann::ordered_json({"x", "y", "z"}));
  EXPECT_EQ(stored()["pending"], false);
  EXPECT_EQ(stored()["revision"], "r1");

  // Were the cloud's x, y, z merged in first, the ids this save removed would come back.
  settle(store.saveOrderedIds(kCategoryOrderShop, {"z"}));
  EXPECT_EQ(world.document("shopCategoryOrder/0891112222")["order"], nlohmann::ordered_json({"z"}))
      << "a pending save goes out before the cloud is read";
}

TEST_F(ShopCategoryOrderStoreTest, ASaveDuringASyncStaysPendingAndGoesOutNext) {
  settle(store.saveOrderedIds(kCategoryOrderShop, {"a"}));
  // Holding the cloud's answer in a promise keeps the sync open, so the second save is sure to
  // land in the middle of it.
  Promise<std::optional<Ids>> cloud;
  std::vector<Ids> pushed;
  auto syncing = store.synchronize(
      kCategoryOrderShop, [&] { return cloud.future(); },
      [&](Ids order) {
        pushed.push_back(order);
        return Future<void>::done();
      });
  world.loop.runUntilIdle();
  auto saving = store.saveOrderedIds(kCategoryOrderShop, {"b", "a"});
  world.loop.runUntilIdle();
  // An empty answer means the cloud has no order. The sync still reports failure, because the
  // order it began with has been replaced; the waiting save then sends b, a and clears the pending
  // flag.
  cloud.setValue(std::nullopt);
  EXPECT_EQ(settle(syncing), (ShopCloudSyncResult{false, "มีลำดับใหม่รอส่ง กรุณาซิงค์อีกครั้ง", 0}));
  settle(saving);
  EXPECT_EQ(world.document("shopCategoryOrder/0891112222")["order"], nlohmann::ordered_json({"b", "a"}));
  EXPECT_EQ(stored()["pending"], false);
}

TEST_F(ShopCategoryOrderStoreTest, DemoAndDeviceOnlyShopsSyncLocally) {
  // The demo shop's id is derived from the current time, so it is taken from the world's clock.
  // Its save clears the pending flag and its pull succeeds, yet no cloud document appears.
  const std::string demo = DemoShop::dailyStoreId(world.clock.now());
  settle(store.saveOrderedIds(demo, {"c1"}));
  EXPECT_EQ(stored(demo)["pending"], false);
  EXPECT_TRUE(settle(store.pullFromCloud(demo)).ok);
  EXPECT_TRUE(world.document("shopCategoryOrder/" + demo).is_null());
  EXPECT_EQ(settle(store.pullFromCloud("")), (ShopCloudSyncResult{false, "ไม่พบรหัสร้าน", 0}));
}

}  // namespace
}  // namespace tamberlo
