/*
 * Checks the order of the till menu at three levels: the repair of a stored list of names, the
 * store that loads and saves the order for one shop, and the editor that moves entries. A repaired
 * order holds eleven menus, and the editor starts from one. The store gives the default order
 * until the scheduler has run its load, so the loop has to run before a stored order can be read.
 */
#include "services/settings/till_menu.hpp"

#include <gtest/gtest.h>

#include "core/shell_errors.hpp"
#include "features/till/page/till_menu_editor.hpp"
#include "platform/async/manual_scheduler.hpp"
#include "platform/storage/memory_preferences.hpp"
#include "tests/support/widget_harness.hpp"

namespace tamberlo {
namespace {

std::vector<std::string> names(const std::vector<TillMenu>& order) { return tillMenuNames(order); }

TEST(TillMenuOrderTest, StoredNamesAreRepaired) {
  struct Case {
    std::vector<std::string> stored;
    std::vector<std::string> expected;
  };
  // Unknown and repeated names are dropped, then the missing menus follow in the default order. A
  // missing `priceTags` goes right behind `admin` instead: "admin", "sale" becomes admin,
  // priceTags, sale, services and so on.
  const Case cases[] = {
      {{},
       {"sale", "services", "history", "admin", "priceTags", "calculator", "shift", "cashMoves", "drawer", "shortcuts",
        "thaiHelp"}},
      {{"admin", "sale"},
       {"admin", "priceTags", "sale", "services", "history", "calculator", "shift", "cashMoves", "drawer", "shortcuts",
        "thaiHelp"}},
      {{"drawer", "sale"},
       {"drawer", "sale", "services", "history", "admin", "priceTags", "calculator", "shift", "cashMoves", "shortcuts",
        "thaiHelp"}},
      {{"shift", "bogus", "shift", "sale"},
       {"shift", "sale", "services", "history", "admin", "priceTags", "calculator", "cashMoves", "drawer", "shortcuts",
        "thaiHelp"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(names(normalizeTillMenuOrder(c.stored)), c.expected);
  }
}

class TillMenuOrderStoreTest : public ::testing::Test {
 protected:
  // Refuses every write while `refuse` is set.
  struct Prefs : MemoryPreferences {
    bool refuse = false;
    bool setStringList(std::string_view key, const std::vector<std::string>& value) override {
      // A refused write stops before the base class, so the stored list stays as it was.
      return !refuse && MemoryPreferences::setStringList(key, value);
    }
  } prefs;
  ManualScheduler loop;
};

TEST_F(TillMenuOrderStoreTest, LoadsTheStoredListUnderItsOwnKey) {
  prefs.setStringList("till_menu_order_v1_0812223333", {"admin", "sale"});
  TillMenuOrderStore store(prefs, loop, "0812223333");
  // The load has not run yet, so this is still the default order.
  EXPECT_EQ(store.order.value().front(), TillMenu::sale);
  loop.runUntilIdle();
  EXPECT_EQ(store.order.value().front(), TillMenu::admin);
  EXPECT_EQ(store.order.value()[1], TillMenu::priceTags);
}

TEST_F(TillMenuOrderStoreTest, ASaveDuringTheLoadWins) {
  prefs.setStringList("till_menu_order_v1_s1", {"admin"});
  TillMenuOrderStore store(prefs, loop, "s1");
  // Saved while the load is still waiting in the loop. The late load must not put the stored
  // "admin" back in front.
  store.save({TillMenu::thaiHelp});
  loop.runUntilIdle();
  EXPECT_EQ(store.order.value().front(), TillMenu::thaiHelp);
  // One menu was passed, but the full list of eleven is written.
  EXPECT_EQ(prefs.getStringList("till_menu_order_v1_s1")->size(), 11u);
}

TEST_F(TillMenuOrderStoreTest, ARefusedWriteFailsAndKeepsTheOrder) {
  TillMenuOrderStore store(prefs, loop, "s1");
  loop.runUntilIdle();
  prefs.refuse = true;
  Future<void> saved = store.save({TillMenu::drawer});
  // The refusal is known as soon as `save()` returns, without a run of the loop.
  ASSERT_TRUE(saved.hasError());
  try {
    saved.get();
  } catch (const StateError& e) {
    EXPECT_STREQ(e.what(), "บันทึกลำดับเมนูไม่สำเร็จ");
  }
  EXPECT_EQ(store.order.value().front(), TillMenu::sale);
}

TEST(TillMenuEditorTest, ArrowsMoveAndTheEndsAreDisabled) {
  testing::testApplication();
  TillMenuEditor editor(normalizeTillMenuOrder({}));
  auto* firstUp = editor.findChild<QWidget*>("till_menu_up_sale");
  auto* lastDown = editor.findChild<QWidget*>("till_menu_down_thaiHelp");
  ASSERT_NE(firstUp, nullptr);
  ASSERT_NE(lastDown, nullptr);
  EXPECT_FALSE(firstUp->isEnabled());
  EXPECT_FALSE(lastDown->isEnabled());
  // The second number is the index where the entry ends up: sale goes from 0 to 2.
  editor.move(0, 2);
  EXPECT_EQ(editor.order()[2], TillMenu::sale);
  editor.resetToDefault();
  EXPECT_EQ(editor.order(), normalizeTillMenuOrder({}));
}

}  // namespace
}  // namespace tamberlo
