/*
 * Tests the header button that opens and closes the customer display. The world's hooks stand for
 * the real window: one opens it, one closes it and one tells whether it is open. A press starts
 * the action and keeps the button busy until the returned future ends. After that a refresh every
 * 2 s notices a window that was closed by other means.
 */
#include <gtest/gtest.h>

#include <QPointer>

#include "core/router/customer_display_launch.hpp"
#include "core/shell_errors.hpp"
#include "tests/features/till/till_header_world.hpp"

namespace tamberlo::testing {
namespace {

class TillCustomerDisplayToolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Returns the future of a promise that the test holds, so the action stays unfinished until
    // the test answers it or makes it fail.
    world.displayOpener = [this] {
      ++opens;
      return answer.future();
    };
  }

  TillHeaderWorld world;
  Promise<CustomerDisplayOpenResult> answer;
  int opens = 0;
};

TEST_F(TillCustomerDisplayToolTest, BusyFromThePressToTheActionsEndThenClosed) {
  world.mountHeader();
  CustomerDisplayHeaderButton* display = world.displayTool();
  EXPECT_EQ(display->toolTip(), "จอลูกค้าปิดอยู่ — กดเพื่อเปิด");
  world.press(display);
  EXPECT_EQ(display->toolTip(), "กำลังเปลี่ยนสถานะจอลูกค้า…");
  EXPECT_FALSE(display->isEnabled());
  world.advance(4000);  // the 2 s refresh skips while busy
  EXPECT_TRUE(display->isBusy());
  // A second press while the first is still running must not reach the opener, so the count stays
  // at 1.
  world.press(display);
  EXPECT_EQ(opens, 1);
  answer.setValue({});
  world.harness.settle();
  EXPECT_EQ(display->toolTip(), "จอลูกค้าปิดอยู่ — กดเพื่อเปิด");
  EXPECT_FALSE(display->isOpen());
  EXPECT_EQ(world.dot("sale_header_customer_display_status").rgba(), 0xFF6B7280);
}

TEST_F(TillCustomerDisplayToolTest, AFailingActionBecomesADebugLineAndLeavesTheToolClosed) {
  world.mountHeader();
  CustomerDisplayHeaderButton* display = world.displayTool();
  world.press(display);
  // The failure arrives through the future, not as a throw from the opener, and its message is
  // expected in the log line.
  answer.setException(std::make_exception_ptr(StateError("เปิดจอลูกค้าไม่ได้")));
  world.harness.settle();
  EXPECT_TRUE(world.logger.contains("customer display toggle failed: เปิดจอลูกค้าไม่ได้"));
  EXPECT_FALSE(display->isBusy());
  EXPECT_TRUE(display->isEnabled());
  EXPECT_EQ(display->toolTip(), "จอลูกค้าปิดอยู่ — กดเพื่อเปิด");
  // The page's own guard was cleared too: the next press opens again.
  world.press(display);
  // Only the count matters here, as the opener hands out the future of the same promise, which has
  // already failed.
  EXPECT_EQ(opens, 2);
}

TEST_F(TillCustomerDisplayToolTest, ReadsOpenWhileTheDisplayWindowIsOpenAndClosedOnceItCloses) {
  // The window deletes itself after closing. QPointer then turns null, so the query below can
  // still be asked safely, and isVisible() covers the time when it is closed but not yet deleted.
  QPointer<QWidget> window;
  world.displayOpener = [&window] {
    window = new QWidget;
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
    return Future<CustomerDisplayOpenResult>::value({.opened = true});
  };
  world.displayOpenQuery = [&window] { return window && window->isVisible(); };
  world.mountHeader();
  CustomerDisplayHeaderButton* display = world.displayTool();
  EXPECT_FALSE(display->isOpen());
  world.press(display);
  // No time has to pass: the opener's future is already complete when it is returned.
  EXPECT_TRUE(display->isOpen());
  EXPECT_EQ(display->toolTip(), "จอลูกค้าเปิดอยู่ — กดเพื่อปิด");
  EXPECT_EQ(world.dot("sale_header_customer_display_status").rgba(), 0xFF15803D);
  world.advance(2000);
  EXPECT_TRUE(display->isOpen());
  // Closed directly and not through the button, so only the next refresh, 2 s later, can tell the
  // button.
  window->close();
  world.advance(2000);
  EXPECT_FALSE(display->isOpen());
  EXPECT_EQ(display->toolTip(), "จอลูกค้าปิดอยู่ — กดเพื่อเปิด");
  EXPECT_EQ(world.dot("sale_header_customer_display_status").rgba(), 0xFF6B7280);
}

// The open state says a press closes the display: it does, and the next
// press opens it again.
TEST_F(TillCustomerDisplayToolTest, APressOnAnOpenDisplayClosesIt) {
  QPointer<QWidget> window;
  world.displayOpener = [this, &window] {
    ++opens;
    window = new QWidget;
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
    return Future<CustomerDisplayOpenResult>::value({.opened = true});
  };
  world.displayOpenQuery = [&window] { return window && window->isVisible(); };
  world.displayCloser = [&window] { window->close(); };
  world.mountHeader();
  CustomerDisplayHeaderButton* display = world.displayTool();
  world.press(display);
  ASSERT_TRUE(display->isOpen());
  EXPECT_EQ(display->toolTip(), "จอลูกค้าเปิดอยู่ — กดเพื่อปิด");
  world.press(display);
  world.harness.settle();
  EXPECT_TRUE(window.isNull() || !window->isVisible());
  EXPECT_FALSE(display->isOpen());
  EXPECT_EQ(display->toolTip(), "จอลูกค้าปิดอยู่ — กดเพื่อเปิด");
  // Still 1, so the second press took the closing path and did not call the opener again.
  EXPECT_EQ(opens, 1);
  world.press(display);
  EXPECT_TRUE(display->isOpen());
  EXPECT_EQ(opens, 2);
}

}  // namespace
}  // namespace tamberlo::testing
