/*
 * Opens the customer display as real top-level windows and checks their number, place, size, focus
 * and content. Most tests go through CustomerDisplayWindows directly, while the first goes through
 * the hub's launcher, whose callbacks lead to the same object. What the display shows comes from
 * snapshots pushed into the hub's bridge, so a test pushes, settles and then reads the page.
 * Closed windows are deleted later by the event loop, and some tests therefore send the pending
 * deletions themselves.
 */
#include "app/customer_display_windows.hpp"

#include "app/app_router.hpp"

#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QLineEdit>
#include <QScreen>
#include <QTest>
#include <memory>

#include "app/main_window_frame.hpp"

#include "features/customer_display/cart_sidebar.hpp"
#include "features/customer_display/customer_display_page.hpp"
#include "platform/log/memory_logger.hpp"
#include "platform/storage/memory_preferences.hpp"
#include "tests/support/open_fence.hpp"
#include "tests/support/silent_url_launcher.hpp"
#include "tests/support/widget_harness.hpp"
#include "ui/text/elided_label.hpp"

namespace tamberlo {
namespace {

// Counts visible windows only, so one that is closed but still waits for its deletion is left out.
int topLevelWindows() {
  int shown = 0;
  for (QWidget* widget : QApplication::topLevelWidgets()) shown += widget->isVisible() ? 1 : 0;
  return shown;
}

// The hub is built before `displays`, although its launcher calls it: the callbacks hold only
// `this` and first run when a test uses the launcher, by which time all members exist.
class CustomerDisplayWindowsTest : public ::testing::Test {
 protected:
  testing::WidgetHarness harness{{1280, 720}};
  MemoryPreferences prefs;
  testing::OpenFence open;
  FixedClock clock{DateTime::utc(2026, 1, 1, 3, 0, 0)};
  MemoryLogger logger;
  // The hub's launcher opens the windows below, as the program's does.
  ShopServicesComposition hub{
      prefs,
      open.fence,
      harness.scheduler(),
      clock,
      logger,
      {.customerDisplay = CustomerDisplayLauncher([this] { return displays.openSeparate(); },
                                                  [this] { return displays.separateWindowOpen(); })}};
  DevicePaymentQrStore paymentQrs{prefs, open.fence, logger};
  // The display windows of a till on one screen whose whole area is `free`.
  std::unique_ptr<CustomerDisplayWindows> besideTill(QWidget& till, QRect free) {
    // `till` is captured by reference and must outlive the returned object, so the tests declare
    // it first. `free` is copied and serves as both the whole and the usable area, as on a screen
    // without a task bar.
    return std::make_unique<CustomerDisplayWindows>(
        hub, harness.scheduler(), clock, testing::testAssets(), paymentQrs, [&till] { return &till; },
        [free](const QWidget*) {
          return DisplayScreens{.areas = {{free, free}}};
        });
  }
  // No till window on the screen: the display has all of it.
  CustomerDisplayWindows displays{
      hub, harness.scheduler(), clock, testing::testAssets(), paymentQrs, []() -> QWidget* { return nullptr; }};
};

// Goes through the launcher to show that its answers and those of `displays` agree, both while the
// window is open and after it is closed.
TEST_F(CustomerDisplayWindowsTest, OpensOneSeparateWindowThatFollowsTheTill) {
  const int before = topLevelWindows();
  EXPECT_FALSE(hub.customerDisplayLauncher().isOpen());
  const auto first = hub.customerDisplayLauncher().openSeparate();
  harness.settle();
  ASSERT_TRUE(first.isDone());
  EXPECT_TRUE(first.get().opened);
  EXPECT_EQ(topLevelWindows(), before + 1);
  ASSERT_NE(displays.separateWindow(), nullptr);
  EXPECT_TRUE(displays.separateWindowOpen());
  EXPECT_TRUE(hub.customerDisplayLauncher().isOpen());

  // Pushed after the window is open, so the line can reach the page only by its following the
  // bridge.
  hub.customerDisplayBridgeProvider().pushLean(
      {.mode = CustomerDisplayMode::cart, .lines = {{.name = "ชาเขียว", .qty = 1, .listPrice = 25}}, .totalHint = 25});
  harness.settle();
  auto* page = displays.separateWindow()->findChild<CustomerDisplayPage*>();
  ASSERT_NE(page, nullptr);
  auto* name = page->sidebar()->findChild<ElidedLabel*>("customer_display_line_name");
  ASSERT_NE(name, nullptr);
  EXPECT_EQ(name->text(), "ชาเขียว");
  harness.savePng(displays.separateWindow(), "customer_display_separate_window");

  // A second call with the window already open also reports success, yet the number of visible
  // windows stays at one more than before.
  const auto second = hub.customerDisplayLauncher().openSeparate();
  harness.settle();
  EXPECT_TRUE(second.get().opened);
  EXPECT_EQ(topLevelWindows(), before + 1);
  // Closed through the widget itself rather than closeSeparate(), as a user would; both open
  // states must still turn false.
  displays.separateWindow()->close();
  harness.settle();
  EXPECT_FALSE(displays.separateWindowOpen());
  EXPECT_FALSE(hub.customerDisplayLauncher().isOpen());
}

// A till on one screen of each size, in its first place (1280 × 720 where
// that fits, else the whole free area) and maximised: the display opens
// beside it where a 480 × 270 window fits, never over or under it, and
// otherwise says where it can show. The till keeps the keyboard either way.
TEST_F(CustomerDisplayWindowsTest, OnOneScreenTheDisplayKeepsClearOfTheTillAndTheTillKeepsTheKeyboard) {
  // A till 1280 wide leaves 86 across on a 1366 screen and 640 on a 1920 one, so only the latter
  // has room for a width of 480. On 1024 × 600, and when maximised, the till covers the whole
  // area.
  const struct {
    QSize screen;
    bool maximised;
    bool opens;
  } cases[] = {
      {{1024, 600}, false, false},
      {{1366, 768}, false, false},
      {{1920, 1080}, false, true},
      {{1920, 1080}, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.screen.width()) + (c.maximised ? " maximised" : ""));
    const QRect free(QPoint(0, 0), c.screen);
    QWidget till;
    auto* scanField = new QLineEdit(&till);
    till.setGeometry(c.maximised ? free : mainWindowFrame(free, {1280, 720}, {10, 10}));
    till.show();
    till.activateWindow();
    scanField->setFocus();
    harness.settle();
    // The later focus checks mean something only if the field has the keyboard before the display
    // opens.
    ASSERT_TRUE(scanField->hasFocus());
    const std::unique_ptr<CustomerDisplayWindows> displaysBeside = besideTill(till, free);
    CustomerDisplayWindows& beside = *displaysBeside;
    // Counted with the till already shown, so a refused opening must leave exactly this number.
    const int before = topLevelWindows();
    const auto opened = beside.openSeparate();
    harness.settle();
    ASSERT_TRUE(opened.isDone());
    EXPECT_EQ(opened.get().opened, c.opens);
    QWidget* display = beside.separateWindow();
    if (c.opens) {
      ASSERT_NE(display, nullptr);
      EXPECT_TRUE(display->isVisible());
      EXPECT_TRUE(free.contains(display->frameGeometry()));
      EXPECT_FALSE(display->frameGeometry().intersects(till.frameGeometry()));
      EXPECT_GE(display->width(), 480);
      // The flag asks the window system not to give this window the focus, so opening it does not
      // take the keyboard from the till.
      EXPECT_TRUE(display->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));
    } else {
      EXPECT_EQ(display, nullptr);
      EXPECT_EQ(topLevelWindows(), before);
      // A refusal carries both a text to show and a short reason for code to test.
      EXPECT_EQ(opened.get().message, CustomerDisplayWindows::kNoRoomText);
      EXPECT_EQ(opened.get().reason, "no_secondary");
    }
    EXPECT_TRUE(till.isVisible());
    EXPECT_TRUE(scanField->hasFocus()) << "the scanner still types into the till";
    EXPECT_EQ(QApplication::activeWindow(), &till);
    QTest::keyClicks(scanField, "8850");
    EXPECT_EQ(scanField->text(), "8850");
    beside.closeSeparate();
    harness.settle();
    EXPECT_FALSE(beside.separateWindowOpen());
    // Finishes deletions still pending from this round while its till exists, so they do not run
    // into the next round's windows.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

// The thank-you screen holds more than the cart: the window keeps the size
// it was placed at rather than growing to its content.
TEST_F(CustomerDisplayWindowsTest, TheWindowKeepsItsPlacedSizeThroughTheThankYou) {
  const QRect free(0, 0, 1920, 1080);
  QWidget till;
  till.setGeometry(mainWindowFrame(free, {1280, 720}, {10, 10}));
  till.show();
  harness.settle();
  const std::unique_ptr<CustomerDisplayWindows> displaysBeside = besideTill(till, free);
  CustomerDisplayWindows& beside = *displaysBeside;
  // The result is read without settling first: the future is already complete when openSeparate()
  // returns.
  ASSERT_TRUE(beside.openSeparate().get().opened);
  harness.settle();
  QWidget* display = beside.separateWindow();
  ASSERT_NE(display, nullptr);
  // Taken once the layout has settled and before the thank-you arrives, so a later difference
  // comes from the new content.
  const QSize placed = display->size();
  hub.customerDisplayBridgeProvider().pushLean({.mode = CustomerDisplayMode::thankYou,
                                                .totalHint = 125,
                                                .promoTotal = 125,
                                                .message = std::string("ขอบคุณค่ะ"),
                                                .changeAmount = 375});
  // Gives the new screen time to lay itself out or change, since growth that came late would pass
  // an immediate check.
  harness.advance(std::chrono::milliseconds(500));
  harness.settle();
  EXPECT_EQ(display->size(), placed);
  harness.savePng(display, "customer_display_thank_you_beside_till");
  beside.closeSeparate();
  harness.settle();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// No session is set and the permissions stay empty, yet the route must give the display page
// itself and not send the visitor elsewhere.
TEST_F(CustomerDisplayWindowsTest, TheRouteShowsThePageWithoutASignedInShop) {
  testing::SilentUrlLauncher launcher;
  StateHolder<StaffPermissionSet> permissions;
  // The router starts on the display's location, and its page comes from displays.page() without a
  // separate window being opened.
  auto* router = harness.mount(new AppRouter(harness.scheduler(),
                                             {hub.sessionProvider, permissions, hub.catalog.catalogReadyProvider},
                                             launcher, "/customer-display", [this] { return displays.page(); }));
  harness.settle();
  auto* page = qobject_cast<CustomerDisplayPage*>(router->page());
  ASSERT_NE(page, nullptr);
  // The page on the route follows the same bridge as the separate window does.
  hub.customerDisplayBridgeProvider().pushLean({.mode = CustomerDisplayMode::thankYou});
  harness.settle();
  EXPECT_EQ(page->snapshot().mode, CustomerDisplayMode::thankYou);
}

TEST_F(CustomerDisplayWindowsTest, ClosingTheWindowLetsTheNextCallOpenAgain) {
  displays.openSeparate();
  harness.settle();
  displays.separateWindow()->close();
  harness.settle();
  // close() alone leaves the object waiting for deletion. Once that has run, separateWindow() is
  // null, which is the state the next opening starts from.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(displays.separateWindow(), nullptr);
  displays.openSeparate();
  EXPECT_NE(displays.separateWindow(), nullptr);
}

}  // namespace
}  // namespace tamberlo
