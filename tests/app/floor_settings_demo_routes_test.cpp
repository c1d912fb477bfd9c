/*
 * Starts the whole program on a temporary data folder, signs in to the demo shop as its owner and
 * visits the floor settings by location. Unlike a test on virtual time, it runs the real event
 * loop, so each wait goes through until(). The location and online-order pages must give the
 * demo's restricted page, and the other three must open as themselves.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <chrono>
#include <thread>

#include "app/app_composition.hpp"
#include "app/app_router.hpp"
#include "app/tamberlo_app.hpp"
#include "domain/models/common/build_settings.hpp"
#include "features/admin/settings/devices/settings_customer_display_page.hpp"
#include "features/admin/settings/devices/settings_sound_page.hpp"
#include "features/admin/settings/shop/settings_couriers_page.hpp"
#include "tests/support/temp_folder.hpp"
#include "tests/support/widget_harness.hpp"
#include "ui/frames/demo_restricted_page.hpp"

namespace tamberlo {
namespace {

// The program on its own data folder, signed in to the demo shop as its
// owner, so that its own route table builds the floor settings' pages.
class FloorSettingsDemoRoutes : public ::testing::Test {
 protected:
  // Signs in by way of the visible widgets: demo login, the owner's row, then the PIN. A fatal
  // failure here keeps the test body from running.
  void SetUp() override {
    testing::testApplication();
    composition_ = std::make_unique<AppComposition>(testing::sourceDir(), AppSupportDirectory(appSupport_.path()));
    auto started = composition_->runMain();
    // The order within the condition matters: shown() uses window_, so it may run only after the
    // window has been assigned and found non-null.
    ASSERT_TRUE(until([&] { return started.isDone() && (window_ = composition_->window()) && shown("login_demo"); }));
    window_->resize(1280, 720);
    ASSERT_TRUE(click("login_demo"));
    ASSERT_TRUE(click("staff_row_st_demo_owner"));
    auto* pin = qobject_cast<QLineEdit*>(shown("staff_pin_field"));
    ASSERT_NE(pin, nullptr);
    QTest::keyClicks(pin, QString::fromStdString(buildSettings().demoOwnerPin));
    QTest::keyClick(pin, Qt::Key_Return);
    ASSERT_TRUE(until([&] { return shown("till_menu_drawer") != nullptr; }));
  }
  // Ends the program while its data folder still exists, as appSupport_ is removed later with the
  // fixture.
  void TearDown() override { composition_.reset(); }

  // Runs the program's loop and its workers until `done`, within a minute.
  template <class F>
  static bool until(F done) {
    // `done` is asked again after the loop, so a condition met in the last pass counts. It
    // therefore runs at least twice and must bear repeating, as the conditions that assign a
    // pointer do.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!done() && std::chrono::steady_clock::now() < deadline) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
      std::this_thread::yield();
    }
    return done();
  }
  QWidget* shown(const char* name) const {
    // Hidden widgets may carry the same name, so the first visible one is taken, or null if there
    // is none.
    for (QWidget* widget : window_->findChildren<QWidget*>(name)) {
      if (widget->isVisible()) return widget;
    }
    return nullptr;
  }
  bool click(const char* name) const {
    QWidget* widget = nullptr;
    // Waits for the widget to appear, so a click may follow directly on the one that opens its
    // screen. False means that it never came.
    if (!until([&] { return (widget = shown(name)) != nullptr; })) return false;
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
    return true;
  }
  template <class P>
  P* visible() const {
    for (P* page : window_->findChildren<P*>()) {
      if (page->isVisible()) return page;
    }
    return nullptr;
  }

  TempFolder appSupport_;
  std::unique_ptr<AppComposition> composition_;
  QWidget* window_ = nullptr;
};

TEST_F(FloorSettingsDemoRoutes, TheLocationAndOnlineOrderPagesAreRestrictedAndTheOthersOpen) {
  AppRouter& router = window_->findChild<TamberloApp*>()->router();
  for (const auto& [location, title] :
       std::vector<std::pair<std::string, QString>>{{"/admin/settings/location", "ตำแหน่งร้านและแผนที่จริง"},
                                                    {"/admin/settings/online-orders", "เชื่อมต่อ LINE และออเดอร์ออนไลน์"}}) {
    router.go(location);
    DemoRestrictedPage* page = nullptr;
    ASSERT_TRUE(until([&] { return (page = visible<DemoRestrictedPage>()) != nullptr; })) << location;
    QStringList texts;
    // Both locations give the same page class, so the title in the app bar tells which one is
    // being shown.
    for (QLabel* label : page->appBar()->findChildren<QLabel*>()) texts << label->text();
    EXPECT_TRUE(texts.contains(title)) << location;
  }
  router.go("/admin/settings/couriers");
  EXPECT_TRUE(until([&] { return visible<SettingsCouriersPage>() != nullptr; }));
  router.go("/admin/settings/sound");
  EXPECT_TRUE(until([&] { return visible<SettingsSoundPage>() != nullptr; }));
  router.go("/admin/settings/customer-display");
  EXPECT_TRUE(until([&] { return visible<SettingsCustomerDisplayPage>() != nullptr; }));
}

}  // namespace
}  // namespace tamberlo
