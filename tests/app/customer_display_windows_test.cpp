#include "app/customer_display_windows.hpp"

#include "app/app_router.hpp"

#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>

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

int topLevelWindows() {
  int shown = 0;
  for (QWidget* widget : QApplication::topLevelWidgets()) shown += widget->isVisible() ? 1 : 0;
  return shown;
}

class CustomerDisplayWindowsTest : public ::testing::Test {
 protected:
  testing::WidgetHarness harness{{1280, 720}};
  MemoryPreferences prefs;
  testing::OpenFence open;
  FixedClock clock{DateTime::utc(2026, 1, 1, 3, 0, 0)};
  MemoryLogger logger;
  // The hub's launcher opens the windows below, as the program's does.
  TillProviders hub{prefs,
                    open.fence,
                    harness.scheduler(),
                    clock,
                    logger,
                    {.customerDisplay = CustomerDisplayLauncher([this] { return displays.openSeparate(); },
                                                                [this] { return displays.separateWindowOpen(); })}};
  DevicePaymentQrStore paymentQrs{prefs, open.fence, logger};
  CustomerDisplayWindows displays{hub, harness.scheduler(), clock, testing::testAssets(), paymentQrs};
};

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

  hub.customerDisplayBridgeProvider().pushLean(
      {.mode = CustomerDisplayMode::cart, .lines = {{.name = "ชาเขียว", .qty = 1, .listPrice = 25}}, .totalHint = 25});
  harness.settle();
  auto* page = displays.separateWindow()->findChild<CustomerDisplayPage*>();
  ASSERT_NE(page, nullptr);
  auto* name = page->sidebar()->findChild<ElidedLabel*>("customer_display_line_name");
  ASSERT_NE(name, nullptr);
  EXPECT_EQ(name->text(), "ชาเขียว");
  harness.savePng(displays.separateWindow(), "customer_display_separate_window");

  const auto second = hub.customerDisplayLauncher().openSeparate();
  harness.settle();
  EXPECT_TRUE(second.get().opened);
  EXPECT_EQ(topLevelWindows(), before + 1);
  displays.separateWindow()->close();
  harness.settle();
  EXPECT_FALSE(displays.separateWindowOpen());
  EXPECT_FALSE(hub.customerDisplayLauncher().isOpen());
}

// On the one screen of the test platform: beside a till that leaves room,
// else under a till that fills the screen; inside the screen's free area.
TEST_F(CustomerDisplayWindowsTest, TheSeparateWindowFitsTheScreenAndKeepsClearOfTheTill) {
  const QRect free = QGuiApplication::primaryScreen()->availableGeometry();
  QWidget till;
  CustomerDisplayWindows beside{hub,        harness.scheduler(),  clock, testing::testAssets(),
                                paymentQrs, [&] { return &till; }};
  for (const QRect& tillFrame : {QRect(free.topLeft(), QSize(free.width(), free.height() / 2)), free}) {
    SCOPED_TRACE(tillFrame.height());
    till.setGeometry(tillFrame);
    till.show();
    harness.settle();
    beside.openSeparate();
    harness.settle();
    QWidget* display = beside.separateWindow();
    ASSERT_NE(display, nullptr);
    EXPECT_TRUE(display->isVisible());
    EXPECT_TRUE(free.contains(display->frameGeometry())) << display->frameGeometry().width();
    EXPECT_GE(display->width(), 480);
    if (tillFrame != free) EXPECT_FALSE(display->frameGeometry().intersects(till.frameGeometry()));
    display->close();
    harness.settle();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

TEST_F(CustomerDisplayWindowsTest, TheRouteShowsThePageWithoutASignedInShop) {
  testing::SilentUrlLauncher launcher;
  StateHolder<StaffPermissionSet> permissions;
  auto* router = harness.mount(new AppRouter(harness.scheduler(),
                                             {hub.sessionProvider, permissions, hub.catalog.catalogReadyProvider},
                                             launcher, "/customer-display", [this] { return displays.page(); }));
  harness.settle();
  auto* page = qobject_cast<CustomerDisplayPage*>(router->page());
  ASSERT_NE(page, nullptr);
  hub.customerDisplayBridgeProvider().pushLean({.mode = CustomerDisplayMode::thankYou});
  harness.settle();
  EXPECT_EQ(page->snapshot().mode, CustomerDisplayMode::thankYou);
}

TEST_F(CustomerDisplayWindowsTest, ClosingTheWindowLetsTheNextCallOpenAgain) {
  displays.openSeparate();
  harness.settle();
  displays.separateWindow()->close();
  harness.settle();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(displays.separateWindow(), nullptr);
  displays.openSeparate();
  EXPECT_NE(displays.separateWindow(), nullptr);
}

}  // namespace
}  // namespace tamberlo
