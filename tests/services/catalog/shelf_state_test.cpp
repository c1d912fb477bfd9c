/*
 * Exercises the state behind the cashier's shelf: which categories and products it lists, in what
 * order, and what a move changes and saves. The first fixture replaces the saves with recorders,
 * so tests set providers, call a move and read the results at once. The second fixture joins the
 * same state to the real order stores over a simulated device and cloud, and checks that a load
 * applies the local order first and the merged order later. In both, the session is set before the
 * state is used.
 */
#include "services/catalog/shelf_state.hpp"

#include <gtest/gtest.h>

#include "platform/log/memory_logger.hpp"
#include "tests/support/store_world.hpp"

namespace tamberlo {
namespace {

constexpr const char* kShelfShop = "0891112222";

Product item(std::string id, std::string name, int64_t sortOrder = 0, std::optional<std::string> category = "c_a") {
  Product p;
  p.id = std::move(id);
  p.storeId = kShelfShop;
  p.name = std::move(name);
  p.sortOrder = sortOrder;
  p.categoryId = std::move(category);
  return p;
}

std::vector<std::string> shelfIdsOf(const std::vector<Product>& products) {
  std::vector<std::string> ids;
  for (const auto& p : products) ids.push_back(p.id);
  return ids;
}

// The shelf state is declared last because it is built from the catalog, session and logger, and
// its save callbacks write into the two vectors. Members are built in declaration order and
// destroyed in reverse, so everything it refers to outlives it.
class ShelfStateTest : public ::testing::Test {
 protected:
  ShelfStateTest() {
    session.set(StoreSession{.storeId = kShelfShop, .storeName = "ร้าน", .staffId = "st_1"});
    catalog.catalogReadyProvider.set(true);
  }
  void add(const Product& p) { catalog.catalogIndexProvider().upsert(p); }
  std::vector<std::string> categoryLine() {
    std::vector<std::string> out;
    for (const auto& c : shelf.systemCategories())
      out.push_back(c.id + "/" + c.name + "/" + std::to_string(c.sortOrder));
    return out;
  }

  CatalogProviders catalog;
  StateHolder<std::optional<StoreSession>> session;
  MemoryLogger logger;
  std::vector<std::vector<std::string>> savedCategoryOrders;
  std::vector<std::pair<std::string, std::vector<std::string>>> savedShelfOrders;
  // Both saves answer with a finished future, so a test can read the recorded orders right after a
  // move without running a scheduler.
  ShelfState shelf{catalog, session, logger,
                   ShelfOrderSaves{.saveCategoryOrder =
                                       [this](std::string, std::vector<std::string> ids) {
                                         savedCategoryOrders.push_back(ids);
                                         return Future<void>::done();
                                       },
                                   .saveShelfOrder =
                                       [this](std::string, std::string key, std::vector<std::string> ids) {
                                         savedShelfOrders.emplace_back(key, ids);
                                         return Future<void>::done();
                                       }}};
};

TEST_F(ShelfStateTest, CategoriesThatOnlyProductsNameJoinTheStoredOnesInTheSavedOrder) {
  // Three ways a product can name a category: a padded name is trimmed, a blank name falls back to
  // the category's id, and an empty category id yields no category. With no saved order, these
  // categories carry the sort order 999.
  Product padded = item("p_1", "ก", 0, "c_padded");
  padded.categoryName = "  เครื่องดื่ม  ";
  Product blank = item("p_2", "ข", 0, "c_blank");
  blank.categoryName = "   ";
  add(padded);
  add(blank);
  add(item("p_3", "ค", 0, ""));
  EXPECT_EQ(categoryLine(), (std::vector<std::string>{"c_blank/c_blank/999", "c_padded/เครื่องดื่ม/999"}));

  // Once an order is saved, all three are renumbered in tens: c_padded is named and takes 10, then
  // c_blank and c_stored follow by id with 20 and 30. The stored category's own 5 is replaced.
  catalog.categoriesProvider.set({Category{"c_stored", kShelfShop, "ขนม", 5}});
  shelf.categoryOrderIdsProvider.set({"c_padded"});
  EXPECT_EQ(categoryLine(), (std::vector<std::string>{"c_padded/เครื่องดื่ม/10", "c_blank/c_blank/20", "c_stored/ขนม/30"}));

  // c_stored stands at index 2, so a delta of -2 brings it to index 0. The move also writes the
  // two categories that only products named into the provider, which then holds three instead of
  // one.
  shelf.moveCategoryByDelta("c_stored", -2);
  EXPECT_EQ(savedCategoryOrders.back(), (std::vector<std::string>{"c_stored", "c_padded", "c_blank"}))
      << "the whole list, with the categories only products name";
  EXPECT_EQ(catalog.categoriesProvider.value().size(), 3u);
  EXPECT_EQ(catalog.catalogRevisionProvider.value(), 1);
}

TEST_F(ShelfStateTest, ShelfSortsThenFollowsTheSavedOrderOfItsView) {
  // p_3 leads with sort order 1; p_1 and p_2 tie at 2 and are settled by name, ก before ข. The
  // hidden p_4 would come first with its 0, but the home view leaves it out.
  add(item("p_1", "ข", 2));
  add(item("p_2", "ก", 2));
  add(item("p_3", "ค", 1));
  Product hidden = item("p_4", "ง", 0);
  hidden.showOnCashier = false;
  add(hidden);
  EXPECT_EQ(shelfIdsOf(shelf.shelfProducts()), (std::vector<std::string>{"p_3", "p_2", "p_1"})) << "home, sorted";
  shelf.shelfOrderByKeyProvider.set({{"home", {"p_1"}}});
  EXPECT_EQ(shelfIdsOf(shelf.shelfProducts()), (std::vector<std::string>{"p_1", "p_3", "p_2"}));
  // The "all" view includes the product hidden from the cashier. The order saved under "home" has
  // no effect here, so the list is back to plain sorting.
  shelf.shelfCategoryProvider.set("all");
  EXPECT_EQ(shelfIdsOf(shelf.shelfProducts()), (std::vector<std::string>{"p_4", "p_3", "p_2", "p_1"}));

  // The query is trimmed before it is matched, so only the product named ก remains.
  shelf.shelfQueryProvider.set(" ก ");
  EXPECT_EQ(shelfIdsOf(shelf.shelfProducts()), (std::vector<std::string>{"p_2"}));
  // No product name contains "p_", so these matches come from the ids. The saved order for "all"
  // would put p_1 first; p_4 in front shows that it is not applied during a search.
  shelf.shelfQueryProvider.set("p_");
  shelf.shelfOrderByKeyProvider.set({{"all", {"p_1"}}});
  EXPECT_EQ(shelfIdsOf(shelf.shelfProducts()).front(), "p_4") << "a search is never reordered";
  shelf.moveShelfProductToIndex("p_4", 2);
  EXPECT_TRUE(savedShelfOrders.empty()) << "nor saved";

  // The index still holds the products, but the shelf stays empty until the catalog is marked
  // ready.
  catalog.catalogReadyProvider.set(false);
  EXPECT_TRUE(shelf.shelfProducts().empty());
}

TEST_F(ShelfStateTest, MovesClampRenumberAndSaveTheView) {
  for (int i = 1; i <= 5; ++i) add(item("p_" + std::to_string(i), "สินค้า", i));
  // p_1 is already at index 0, so the target clamps back to its own place and nothing is saved.
  shelf.moveShelfProductByDelta("p_1", -1);
  EXPECT_TRUE(savedShelfOrders.empty()) << "the first moved up stays";
  // Index 99 clamps to the last place, index 4. The whole view is then renumbered in tens, so p_2
  // in first place gets 10 and p_1 in fifth gets 50.
  shelf.moveShelfProductToIndex("p_1", 99);
  EXPECT_EQ(shelfIdsOf(shelf.shelfProducts()), (std::vector<std::string>{"p_2", "p_3", "p_4", "p_5", "p_1"}));
  ASSERT_EQ(savedShelfOrders.size(), 1u);
  EXPECT_EQ(savedShelfOrders[0].first, "home");
  EXPECT_EQ(catalog.catalogIndexProvider().byId("p_1")->sortOrder, 50);
  EXPECT_EQ(catalog.catalogIndexProvider().byId("p_2")->sortOrder, 10);

  // Changing the mode drops the five c_a products from the view, although they are still in the
  // index and in the saved home order.
  shelf.shelfModeProvider.set(ShelfMode::fresh);
  Product fresh = item("p_f", "ผักสด", 0, "c_fresh");
  add(fresh);
  EXPECT_EQ(shelfIdsOf(shelf.shelfProducts()), std::vector<std::string>{"p_f"}) << "one product comes as it is";
  EXPECT_EQ(toText(ShelfMode::fresh), "ShelfMode.fresh");
}

}  // namespace
}  // namespace tamberlo

namespace tamberlo {
namespace {

// Uses the real category and shelf stores on the simulated device a. The stores come before the
// shelf state because its save callbacks are made from them.
class ShelfStateLoadTest : public ::testing::Test {
 protected:
  ShelfStateLoadTest() { session.set(StoreSession{.storeId = kShelfShop, .storeName = "ร้าน", .staffId = "st_1"}); }

  testing::StoreWorld world;
  ShopCategoryOrderStore categories{world.a.till.services(), world.a.preferences};
  ShopShelfOrderStore shelves{world.a.till.services(), world.a.preferences};
  CatalogProviders catalog;
  StateHolder<std::optional<StoreSession>> session;
  ShelfState shelf{catalog, session, world.a.logger, ShelfOrderSaves::of(categories, shelves)};
};

TEST_F(ShelfStateLoadTest, LoadsTakeTheLocalOrdersThenTheCloudsAndDropAChangedShopsResult) {
  // The local copy names only c2 and the cloud only c1, so the test can tell which source an order
  // came from and see how the two are merged.
  world.a.preferences.setString(ShopCategoryOrderStore::keyOf(kShelfShop),
                                R"({"order": ["c2"], "revision": "r", "pending": false})");
  world.putDocument("shopCategoryOrder/0891112222", {{"storeId", kShelfShop}, {"order", {"c1"}}});
  world.putDocument("shopShelfOrder/0891112222", {{"storeId", kShelfShop}, {"orders", {{"home", {"p2", "p1"}}}}});
  catalog.categoriesProvider.set({Category{"c1", kShelfShop, "หนึ่ง", 0}, Category{"c2", kShelfShop, "สอง", 0}});

  // The loop has not run yet when the next checks are made, so the local order must be applied
  // within the call itself, to the ids and to the category list alike.
  Future<void> loading = shelf.loadCategoryOrder(kShelfShop, nullptr);
  EXPECT_EQ(shelf.categoryOrderIdsProvider.value(), (std::vector<std::string>{"c2"})) << "the local order at once";
  EXPECT_EQ(catalog.categoriesProvider.value().front().id, "c2");
  world.settle(loading);
  world.loop.advance(std::chrono::seconds(5));
  // The cloud's c1 goes first and the id known only locally follows. As first in the merged order,
  // c1 is renumbered to 10.
  EXPECT_EQ(shelf.categoryOrderIdsProvider.value(), (std::vector<std::string>{"c1", "c2"})) << "then the merged one";
  EXPECT_EQ(catalog.categoriesProvider.value().front().sortOrder, 10);

  world.settle(shelf.loadShelfOrder(kShelfShop, nullptr));
  world.loop.advance(std::chrono::seconds(5));
  EXPECT_EQ(shelf.shelfOrderByKeyProvider.value().at("home"), (std::vector<std::string>{"p2", "p1"}));

  // The provider is cleared first, so an order that slipped through would show. The callback
  // answers false, as it would after a change of shop, and the result is dropped even though an
  // order for "home" exists.
  shelf.shelfOrderByKeyProvider.set({});
  Future<void> stale = shelf.loadShelfOrder(kShelfShop, [] { return false; });
  world.settle(stale);
  world.loop.advance(std::chrono::seconds(5));
  EXPECT_TRUE(shelf.shelfOrderByKeyProvider.value().empty()) << "a load no longer wanted changes nothing";
}

}  // namespace
}  // namespace tamberlo
