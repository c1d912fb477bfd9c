/*
 * Builds the app with runtimes that wrap their child in a named widget, then walks up from the
 * router's parent to check the nesting: system innermost, demo around it, the notice host
 * outermost. The reset callback given to the demo runtime is kept and called to see the router
 * move to the boot page.
 */
#include "app/tamberlo_app.hpp"

#include <gtest/gtest.h>

#include <QVBoxLayout>

#include "app/app_router.hpp"
#include "tests/support/silent_url_launcher.hpp"
#include "tests/support/widget_harness.hpp"
#include "ui/notices/pos_notice_host.hpp"

namespace tamberlo {
namespace {

QWidget* named(const char* name, QWidget* child) {
  auto* wrapper = new QWidget;
  wrapper->setObjectName(name);
  auto* layout = new QVBoxLayout(wrapper);
  layout->setContentsMargins(0, 0, 0, 0);
  // Makes wrapper the child's parent, because the layout is already installed on it; the
  // parentWidget() walk in the test rests on this.
  layout->addWidget(child);
  return wrapper;
}

TEST(TamberloApp, WrapsTheRouterInTheRuntimesAndTheNoticeHost) {
  testing::WidgetHarness h(QSize(800, 600));
  testing::SilentUrlLauncher launcher;
  StateHolder<std::optional<StoreSession>> session(StoreSession{.storeId = "0812345678", .staffId = "s1"});
  StateHolder<StaffPermissionSet> permissions(allStaffPermissions());
  StateHolder<bool> catalogReady(true);
  std::function<void()> resetDemo;
  AppRuntimes runtimes{
      .demoDaily =
          [&](QWidget* child, std::function<void()> onReset) {
            // Kept past this call, so the test can fire the reset itself.
            resetDemo = std::move(onReset);
            return named("demo", child);
          },
      .system = [](QWidget* child) { return named("system", child); },
  };
  auto* app =
      h.mount(new TamberloApp(h.scheduler(), {session, permissions, catalogReady}, launcher, "/till", runtimes));

  QWidget* system = app->router().parentWidget();
  ASSERT_TRUE(system);
  EXPECT_EQ(system->objectName(), "system");
  ASSERT_TRUE(system->parentWidget());
  EXPECT_EQ(system->parentWidget()->objectName(), "demo");
  EXPECT_EQ(system->parentWidget()->parentWidget(), &app->notices());
  EXPECT_EQ(app->router().current().location.path, "/till");

  // A new demo day sends the till back through the boot page.
  ASSERT_TRUE(resetDemo);
  resetDemo();
  EXPECT_EQ(app->router().current().location.path, "/boot");
}

}  // namespace
}  // namespace tamberlo
