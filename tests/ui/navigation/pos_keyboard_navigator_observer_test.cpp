/*
 * Checks that going back first closes the soft keyboard, and that back is still refused until 250
 * ms after it closed. The fixture sets the keyboard height through a CountingSource, and the
 * observer puts guards on the navigator's routes. Tests then call maybePop() and advance the
 * harness's clock by hand.
 */
#include "ui/navigation/pos_keyboard_navigator_observer.hpp"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLabel>

#include "tests/support/widget_harness.hpp"
#include "ui/app_bar/pos_back_button.hpp"
#include "ui/app_bar/pos_chrome_app_bar.hpp"
#include "ui/frames/pos_workspace.hpp"

namespace tamberlo {
namespace {

using namespace std::chrono_literals;
using testing::WidgetHarness;

// Counts the requests to hide the soft keyboard.
class CountingSource : public WindowMetricsSource {
 public:
  // Only counts and leaves the inset alone, so the keyboard stays up until a test calls
  // keyboard(0).
  void hideSoftKeyboard() override { ++hides; }
  int hides = 0;
};

class PosKeyboardNavigatorObserverTest : public ::testing::Test {
 protected:
  PosKeyboardNavigatorObserverTest() {
    // Starting from the harness's own metrics lets keyboard() change the inset and nothing else.
    // The observer is made before the first page is mounted, so it is already watching when that
    // page goes in.
    source.set(h.metrics().current());
    source.provideFor(&h.window());
    observer = std::make_unique<PosKeyboardNavigatorObserver>(h.navigator(), h.scheduler());
    h.mount(new QLabel("หน้าแรก"));
  }
  void keyboard(double inset) {
    WindowMetrics m = source.current();
    m.keyboardInset = inset;
    source.set(m);
  }

  // Declared first so that it is destroyed last: the observer refers to its navigator and
  // scheduler.
  WidgetHarness h{{800, 600}};
  CountingSource source;
  std::unique_ptr<PosKeyboardNavigatorObserver> observer;
};

TEST_F(PosKeyboardNavigatorObserverTest, BackFirstClosesTheKeyboardThenWaitsOutTheGrace) {
  h.navigator().push(new QLabel("ฟอร์ม"));
  keyboard(300);
  EXPECT_FALSE(h.navigator().maybePop());
  EXPECT_EQ(source.hides, 1);
  keyboard(0);
  h.advance(249ms);
  EXPECT_FALSE(h.navigator().maybePop()) << "still within 250 ms of closing";
  EXPECT_EQ(source.hides, 2);
  // The refused back at 249 ms did not restart the wait: 249 + 1 = 250 ms, and the pop goes
  // through.
  h.advance(1ms);
  EXPECT_TRUE(h.navigator().maybePop());
  EXPECT_EQ(h.navigator().depth(), 1);
}

TEST_F(PosKeyboardNavigatorObserverTest, WithoutKeyboardTheFirstBackLeaves) {
  h.navigator().push(new QLabel("ฟอร์ม"));
  EXPECT_TRUE(h.navigator().maybePop());
  EXPECT_EQ(source.hides, 0);
}

TEST_F(PosKeyboardNavigatorObserverTest, KeyboardReopeningDuringGraceCancelsIt) {
  h.navigator().push(new QLabel("ฟอร์ม"));
  keyboard(300);
  keyboard(0);
  h.advance(100ms);
  keyboard(280);
  // One second is well past the first wait of 250 ms, so what refuses the pop is the keyboard
  // being up again.
  h.advance(1s);
  EXPECT_FALSE(h.navigator().maybePop());
}

TEST_F(PosKeyboardNavigatorObserverTest, ADialogOpenedWithTheKeyboardUpRefusesAtOnce) {
  keyboard(300);
  auto* dialog = new QLabel("กล่อง");
  h.navigator().push(dialog, RouteKind::dialog, true);
  EXPECT_FALSE(h.navigator().maybePop());
  EXPECT_TRUE(PosKeyboardNavigatorObserver::dismissIfNeeded(dialog));
  // One request came from the refused maybePop(), the other from the direct call to
  // dismissIfNeeded().
  EXPECT_EQ(source.hides, 2);
}

TEST_F(PosKeyboardNavigatorObserverTest, BackButtonOfAPageWithoutBackActionClosesTheKeyboardFirst) {
  auto* bar = new PosChromeAppBar("แก้ไขสินค้า");
  h.navigator().push(new PosWorkspace(bar, new QLabel("ฟอร์ม")));
  h.settle();
  keyboard(300);
  // The bar was given no back action, yet its button must respect the keyboard as maybePop() does:
  // the form stays at depth 2.
  bar->backButton()->findChild<QAbstractButton*>()->click();
  EXPECT_EQ(h.navigator().depth(), 2);
  EXPECT_EQ(source.hides, 1);
}

TEST_F(PosKeyboardNavigatorObserverTest, UntrackedRoutesAndPopupsAreLeftAlone) {
  QWidget outside;
  EXPECT_FALSE(PosKeyboardNavigatorObserver::dismissIfNeeded(&outside));
  keyboard(300);
  auto* popup = new QLabel("เมนู");
  h.navigator().push(popup, RouteKind::popup);
  EXPECT_FALSE(PosKeyboardNavigatorObserver::dismissIfNeeded(popup));
  EXPECT_TRUE(h.navigator().top()->popGuards().empty());
}

TEST_F(PosKeyboardNavigatorObserverTest, ReplacingARouteMovesTheGuard) {
  PosRoute* old = h.navigator().push(new QLabel("เก่า"));
  PosRoute* fresh = h.navigator().replace(old, new QLabel("ใหม่"));
  EXPECT_EQ(fresh->popGuards().size(), 1u);
  // Lets the old route's clean-up run first, to show that it does not take the new route's guard
  // with it.
  h.scheduler().runUntilIdle();
  keyboard(300);
  EXPECT_FALSE(h.navigator().maybePop());
}

TEST_F(PosKeyboardNavigatorObserverTest, DisposeRemovesEveryGuardAndStopsWatching) {
  PosRoute* route = h.navigator().push(new QLabel("ฟอร์ม"));
  ASSERT_EQ(route->popGuards().size(), 1u);
  observer->dispose();
  EXPECT_FALSE(observer->isObserving());
  h.scheduler().runUntilIdle();
  EXPECT_TRUE(route->popGuards().empty());
  keyboard(300);
  // The source now reports an inset of 300, but a disposed observer no longer takes it in, so the
  // pop below succeeds.
  EXPECT_FALSE(observer->keyboardVisible());
  EXPECT_TRUE(h.navigator().maybePop());
}

}  // namespace
}  // namespace tamberlo
