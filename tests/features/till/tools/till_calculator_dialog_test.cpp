/*
 * Opens the calculator on a mounted till page and records what the customer display is sent while
 * it is in use. The fixture gives the page an opener whose display feed comes from the world's
 * hub, then listens to the hub's customer display bridge, so `shown` holds the snapshots in the
 * order they arrive. One test types a sum and counts snapshots; the other dismisses the sheet with
 * an operator pending and checks that the cart is untouched.
 */
#include "features/till/tools/till_calculator_dialog.hpp"

#include <gtest/gtest.h>

#include "tests/features/till/till_page_world.hpp"
#include "tests/support/widget_harness.hpp"

namespace tamberlo::testing {
namespace {

class TillCalculatorDialogTest : public ::testing::Test {
 protected:
  TillCalculatorDialogTest() {
    world.moreOpeners = [this](TillPageOpeners& o) {
      o.tillCalculator = [this](QWidget* context) { return showTillCalculator(context, tillDisplayFeed(world.hub)); };
    };
    world.hub.shopSettingsProvider.set(world.hub.shopSettingsProvider.value().copyWith({.shopName = "ร้านป้าแดง"}));
    world.stock({tillProduct("p_rice", "ข้าวสาร", 50)});
    world.mount();
    // Listening starts after `mount`, so whatever the page sends while it is built stays out of
    // `shown`, and the counts begin with the calculator's first snapshot.
    watch = world.hub.customerDisplayBridgeProvider().snapshots().listen(
        [this](const CustomerDisplaySnapshot& s) { shown.push_back(s); });
  }

  TillCalculatorSheet* sheet() { return world.harness.window().findChild<TillCalculatorSheet*>("till_calculator"); }
  void press(const char* name) {
    QWidget* key = sheet()->findChild<QWidget*>(name);
    // A failed ASSERT returns from `press` only; the calling test runs on.
    ASSERT_NE(key, nullptr) << name;
    world.harness.click(key);
  }

  TillPageWorld world;
  std::vector<CustomerDisplaySnapshot> shown;
  // Declared last and so destroyed first, before the vector its callback appends to.
  Subscription watch;
};

TEST_F(TillCalculatorDialogTest, F1MirrorsEveryChangeAndClosingShowsIdleForAnEmptyCart) {
  world.key(Qt::Key_F1);
  world.harness.settle();
  ASSERT_NE(sheet(), nullptr);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].mode, CustomerDisplayMode::calculator);
  EXPECT_DOUBLE_EQ(shown[0].totalHint, 0);
  EXPECT_EQ(shown[0].message, std::nullopt);

  for (const char* key : {"till_calc_1", "till_calc_2", "till_calc_plus", "till_calc_3", "till_calc_equals"}) {
    press(key);
  }
  // One snapshot for the opening and one for each of the five keys, so index n is the state after
  // the nth key: 2 is "12", 3 the pending "12 +", 5 the result 15.
  ASSERT_EQ(shown.size(), 6u);
  for (const auto& s : shown) EXPECT_EQ(s.mode, CustomerDisplayMode::calculator);
  EXPECT_DOUBLE_EQ(shown[2].totalHint, 12);
  EXPECT_EQ(shown[3].message, "12 +");
  EXPECT_DOUBLE_EQ(shown[5].totalHint, 15);
  EXPECT_EQ(shown[5].message, "12 + 3 =");
  EXPECT_EQ(shown[5].shopName, "ร้านป้าแดง");
  world.harness.savePng("till_calculator");

  press("till_calculator_close");
  world.harness.settle();
  EXPECT_EQ(sheet(), nullptr);
  ASSERT_EQ(shown.size(), 7u);
  EXPECT_EQ(shown.back().mode, CustomerDisplayMode::idle);
  EXPECT_DOUBLE_EQ(shown.back().totalHint, 0);
  EXPECT_TRUE(shown.back().lines.empty());
}

TEST_F(TillCalculatorDialogTest, ATapOutsideChangesNothingInTheCartAndShowsItAtItsDisplayTotal) {
  world.cart().addProduct(tillProduct("p_rice", "ข้าวสาร", 50));
  world.advance(1000);
  const CartState before = world.cart().state();
  world.page->openCalculator();
  world.harness.settle();
  press("till_calc_9");
  press("till_calc_times");

  // The click lands on the sheet's parent near its corner, outside the sheet, and closes it with
  // `9 ×` still pending.
  QTest::mouseClick(sheet()->parentWidget(), Qt::LeftButton, {}, QPoint(4, 4));
  world.harness.settle();
  EXPECT_EQ(sheet(), nullptr);
  EXPECT_EQ(world.cart().state(), before);
  EXPECT_EQ(shown.back().mode, CustomerDisplayMode::cart);
  ASSERT_EQ(shown.back().lines.size(), 1u);
  EXPECT_DOUBLE_EQ(shown.back().totalHint, before.displayTotal());
}

}  // namespace
}  // namespace tamberlo::testing
