/*
 * Checks the store that keeps one product order per shelf view, on the device and in a cloud
 * document. Unlike a single list, the orders form a map from view key to ids, and merging, pending
 * marks and revisions work per key. Tests seed either side, run the store to completion through
 * the simulated world and compare both sides.
 */
#include "services/catalog/shop_shelf_order_store.hpp"

#include <gtest/gtest.h>

#include "platform/time/format_error.hpp"
#include "tests/support/store_world.hpp"

namespace tamberlo {
namespace {

constexpr const char* kShelfOrderShop = "0891112222";
constexpr const char* kShelfOrderDoc = "shopShelfOrder/0891112222";

class ShopShelfOrderStoreTest : public ::testing::Test {
 protected:
  template <class T>
  T settle(Future<T> future) {
    return world.settle(future);
  }
  nlohmann::ordered_json stored() {
    auto text = world.a.preferences.getString(ShopShelfOrderStore::keyOf(kShelfOrderShop));
    return text ? nlohmann::ordered_json::parse(*text) : nlohmann::ordered_json();
  }
  void storeText(const std::string& text) {
    world.a.preferences.setString(ShopShelfOrderStore::keyOf(kShelfOrderShop), text);
  }

  testing::StoreWorld world;
  ShopShelfOrderStore store{world.a.till.services(), world.a.preferences};
};

TEST_F(ShopShelfOrderStoreTest, ReadsTheOlderLayoutAndRefusesBadMaps) {
  // The older layout maps view keys straight to lists, with no wrapper object. Ids are cleaned on
  // reading: " p1 " is trimmed, null is dropped and 3 becomes text. A view with an empty list
  // keeps its key.
  storeText(R"({"home": [" p1 ", null, 3], "c_a": []})");
  EXPECT_EQ(settle(store.loadAll(kShelfOrderShop)), (ShelfOrders{{"home", {"p1", "3"}}, {"c_a", {}}}));
  // A blank view key, a value that is not a list and a top level that is not a map are all refused
  // with the same message.
  for (const char* bad : {R"({"  ": ["p1"]})", R"({"home": "p1"})", R"([1])"}) {
    storeText(bad);
    try {
      settle(store.loadAll(kShelfOrderShop));
      ADD_FAILURE() << bad;
    } catch (const FormatError& e) {
      EXPECT_EQ(e.message(), "ลำดับสินค้าไม่ถูกต้อง") << bad;
    }
  }
}

TEST_F(ShopShelfOrderStoreTest, CloudWinsPerKeyAndOnlyLocalKeysArePushed) {
  world.putDocument(kShelfOrderDoc,
                    {{"storeId", kShelfOrderShop}, {"orders", {{"home", {"p9"}}, {"c_cloud", {"p7"}}}}});
  // No view is marked pending, so for "home", present on both sides, the cloud's p9 replaces the
  // local p1. c_local exists only here and is pushed, while c_cloud exists only there and is added
  // locally.
  storeText(R"({"format": "shelf_order_local_v2", "orders": {"home": ["p1"], "c_local": ["p2"]},
               "revisions": {"home": "r1", "c_local": "r2"}, "pending": []})");
  EXPECT_TRUE(settle(store.pullFromCloud(kShelfOrderShop)).ok);
  EXPECT_EQ(settle(store.loadAll(kShelfOrderShop)),
            (ShelfOrders{{"home", {"p9"}}, {"c_local", {"p2"}}, {"c_cloud", {"p7"}}}));
  const auto cloud = world.document(kShelfOrderDoc)["orders"];
  EXPECT_EQ(cloud["home"], nlohmann::ordered_json({"p9"})) << "the cloud's list stays";
  EXPECT_EQ(cloud["c_local"], nlohmann::ordered_json({"p2"}));
  EXPECT_EQ(cloud["c_cloud"], nlohmann::ordered_json({"p7"}));
}

TEST_F(ShopShelfOrderStoreTest, ASavedShelfIsPushedAndItsPendingMarkCleared) {
  world.putDocument(kShelfOrderDoc, {{"storeId", kShelfOrderShop}, {"orders", {{"c_other", {"p7"}}}}});
  // The view key is trimmed to "home" and the second p2 is dropped, so the first occurrence
  // decides the place.
  settle(store.saveOrderedIds(kShelfOrderShop, " home ", {"p2", "p1", "p2"}));
  EXPECT_EQ(world.document(kShelfOrderDoc)["orders"]["home"], nlohmann::ordered_json({"p2", "p1"}));
  EXPECT_EQ(world.document(kShelfOrderDoc)["orders"]["c_other"], nlohmann::ordered_json({"p7"})) << "a merge write";
  // Only the pending mark goes once the push succeeds; the revision entry for the view remains.
  EXPECT_EQ(stored()["pending"], nlohmann::ordered_json::array());
  EXPECT_TRUE(stored()["revisions"].contains("home"));
}

}  // namespace
}  // namespace tamberlo
