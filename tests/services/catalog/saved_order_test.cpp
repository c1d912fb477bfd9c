/*
 * Checks how a saved order is laid over a list for categories and for shelves, and how a device's
 * shelf size level is clamped, saved and loaded. The order tests call the static applyOrder
 * functions on a small local struct and compare rendered strings. The size tests run the store
 * over in-memory preferences and a hand-driven scheduler, so the state before the load and the
 * state after it can both be checked.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/async/manual_scheduler.hpp"
#include "platform/storage/memory_preferences.hpp"
#include "services/catalog/device_shelf_size_store.hpp"
#include "services/catalog/shop_category_order_store.hpp"
#include "services/catalog/shop_shelf_order_store.hpp"

namespace tamberlo {
namespace {

struct Item {
  std::string id;
  int sortOrder = 0;
  std::string tag;
};

// A sortOrder of 0 prints no number, so an item that was never numbered is told apart from a
// renumbered one: {"p2", 1, "new"} gives "p2:1new", while {"b"} gives just "b".
std::vector<std::string> render(const std::vector<Item>& items) {
  std::vector<std::string> out;
  for (const auto& i : items) out.push_back(i.id + (i.sortOrder ? ":" + std::to_string(i.sortOrder) : "") + i.tag);
  return out;
}

auto idOf = [](const Item& i) { return i.id; };
auto renumber = [](Item i, int order) {
  i.sortOrder = order;
  return i;
};

TEST(SavedOrderTest, CategoryOrderPutsTheNamedFirstAndTheRestByIdRenumbered) {
  struct Case {
    std::vector<Item> items;
    std::vector<std::string> ordered;
    std::vector<std::string> expected;
  };
  // In the first row c9 matches no item and uses up no number, so c2 takes 10 and c1 and c3 follow
  // with 20 and 30. In the second the later of two items with one id survives. An empty order
  // returns the items untouched, which is why c1 keeps its 5.
  const std::vector<Case> cases = {
      {{{"c1"}, {"c2"}, {"c3"}}, {"c2", "c9"}, {"c2:10", "c1:20", "c3:30"}},
      {{{"b"}, {"a", 0, "old"}, {"a", 0, "new"}}, {"x"}, {"a:10new", "b:20"}},
      // By UTF-16 code units: a letter past U+FFFF sorts below U+E000.
      {{{"\uE000"}, {"\U0001F600"}, {"z"}}, {"none"}, {"z:10", "\U0001F600:20", "\uE000:30"}},
      {{{"c1", 5}}, {}, {"c1:5"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(render(ShopCategoryOrderStore::applyOrder(c.items, idOf, c.ordered, renumber)), c.expected);
  }
}

TEST(SavedOrderTest, ShelfOrderPutsTheNamedFirstAndKeepsTheRestAsTheyCame) {
  // No renumber function is passed here, so each item keeps its own number in the new place. The
  // repeated p2 collapses to its later copy only when an order is applied; with an empty order all
  // four items come back.
  std::vector<Item> items = {{"p1", 3}, {"p2", 1, "old"}, {"p3", 2}, {"p2", 1, "new"}};
  EXPECT_EQ(render(ShopShelfOrderStore::applyOrder(items, idOf, {"p3", "p9"})),
            (std::vector<std::string>{"p3:2", "p1:3", "p2:1new"}));
  EXPECT_EQ(render(ShopShelfOrderStore::applyOrder(items, idOf, {})).size(), 4u) << "nothing ordered: as given";
}

class RefusingPreferences : public MemoryPreferences {
 public:
  bool setInt(std::string_view, int64_t) override { return false; }
};

TEST(DeviceShelfSizeStoreTest, ClampsStoresAndLoadsUnderTheDevicesKey) {
  ManualScheduler loop;
  MemoryPreferences preferences;
  DeviceShelfSizeStore store(preferences, loop, "0891112222");
  EXPECT_EQ(DeviceShelfSizeStore::keyFor("0891112222"), "tamberlo_device_shelf_size_v1");
  EXPECT_EQ(DeviceShelfSizeStore::keyFor(std::nullopt), "tamberlo_device_shelf_size_v1");
  EXPECT_EQ(DeviceShelfSizeStore::keyFor("0812345678"), "tamberlo_device_shelf_size_v1_0812345678");

  store.setLevel(7);
  EXPECT_EQ(store.level.value(), 4);
  loop.runUntilIdle();
  EXPECT_EQ(store.level.value(), 4) << "a level set before the load wins";
  EXPECT_EQ(preferences.getInt("tamberlo_device_shelf_size_v1"), 4);
  store.setLevel(-1);
  EXPECT_EQ(preferences.getInt("tamberlo_device_shelf_size_v1"), 0);

  // Writes 9 straight to the preferences, past the clamp in setLevel, to show that loading clamps
  // too: the level reads 0 until the loop runs, then 4.
  preferences.setInt("tamberlo_device_shelf_size_v1", 9);
  DeviceShelfSizeStore reloaded(preferences, loop, std::nullopt);
  EXPECT_EQ(reloaded.level.value(), 0);
  loop.runUntilIdle();
  EXPECT_TRUE(reloaded.ready.isDone());
  EXPECT_EQ(reloaded.level.value(), 4);
}

TEST(DeviceShelfSizeStoreTest, AnUnsavedLevelFailsItsSaveButStaysInEffect) {
  ManualScheduler loop;
  RefusingPreferences preferences;
  DeviceShelfSizeStore store(preferences, loop, std::nullopt);
  Future<void> saved = store.setLevel(2);
  ASSERT_TRUE(saved.hasError());
  try {
    saved.get();
  } catch (const std::exception& e) {
    EXPECT_STREQ(e.what(), "จำขนาดรายการบนเครื่องไม่สำเร็จ");
  }
  EXPECT_EQ(store.level.value(), 2);
  EXPECT_TRUE(store.setLevel(3).hasError()) << "later saves still run";
}

}  // namespace
}  // namespace tamberlo
