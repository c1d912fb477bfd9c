#include "app/app_composition.hpp"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>

#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <chrono>
#include <thread>

#include "app/tamberlo_app.hpp"
#include "domain/models/build_settings.hpp"
#include "features/admin/admin_members_page.hpp"
#include "features/admin/settings_points_page.hpp"
#include "features/admin/settings_shop_page.hpp"
#include "features/auth/login_page.hpp"
#include "tests/support/temp_folder.hpp"
#include "tests/support/widget_harness.hpp"
#include "ui/pos_notice_card.hpp"

namespace tamberlo {
namespace {

// Lets the program's own loop run until `done` holds (bounded, no sleeping).
template <class F>
bool runLoopUntil(F done) {
  for (int turn = 0; turn < 2000 && !done(); ++turn) QCoreApplication::processEvents(QEventLoop::AllEvents);
  return done();
}

LoginPage* loginPage(QWidget* window) {
  if (!window) return nullptr;
  for (auto* page : window->findChildren<LoginPage*>()) {
    if (page->isVisible()) return page;
  }
  return nullptr;
}

TEST(AppComposition, AFreshInstallOpensTheLoginPageInTheTitledWindow) {
  testing::testApplication();
  TempFolder appSupport;
  auto composition = std::make_unique<AppComposition>(testing::sourceDir(), AppSupportDirectory(appSupport.path()));
  auto started = composition->runMain();

  ASSERT_TRUE(runLoopUntil([&] { return started.isDone() && loginPage(composition->window()); }));
  EXPECT_FALSE(started.hasError());
  EXPECT_EQ(composition->window()->windowTitle(), "tamberlo");
  const QRect free = QGuiApplication::primaryScreen()->availableGeometry();
  const bool fits = free.width() >= 1280 && free.height() >= 720;
  EXPECT_EQ(composition->window()->size(), fits ? QSize(1280, 720) : free.size());
  const QString png = QDir(testing::binaryDir()).filePath("screenshots/startup_program_window.png");
  QDir(testing::binaryDir()).mkpath("screenshots");
  composition->window()->grab().save(png, "PNG");
  composition.reset();
}

// Runs the program's loop, and its worker threads, until `done` holds.
template <class F>
bool runProgramUntil(F done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!done() && std::chrono::steady_clock::now() < deadline) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    std::this_thread::yield();
  }
  return done();
}

// The program started on its own data folder, at the login page.
class ProgramAtLogin : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::testApplication();
    composition_ = std::make_unique<AppComposition>(testing::sourceDir(), AppSupportDirectory(appSupport_.path()));
    auto started = composition_->runMain();
    ASSERT_TRUE(runProgramUntil([&] { return started.isDone() && (window_ = composition_->window()) && loginPage(window_); }));
    window_->resize(1280, 720);  // a desktop till, whose rail holds the drawer entry
  }
  void TearDown() override { composition_.reset(); }

  QWidget* shown(const char* name) const {
    QWidget* widget = window_->findChild<QWidget*>(name);
    return widget && widget->isVisible() ? widget : nullptr;
  }
  bool click(const char* name) const {
    QWidget* widget = nullptr;
    if (!runProgramUntil([&] { return (widget = shown(name)) != nullptr; })) return false;
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
    return true;
  }
  // Into the demo shop as its owner, up to the PIN's Enter.
  void signInToTheDemoShop() const {
    ASSERT_TRUE(click("login_demo"));
    ASSERT_TRUE(click("staff_row_st_demo_owner"));
    auto* pin = qobject_cast<QLineEdit*>(shown("staff_pin_field"));
    ASSERT_NE(pin, nullptr);
    QTest::keyClicks(pin, QString::fromStdString(buildSettings().demoOwnerPin));
    QTest::keyClick(pin, Qt::Key_Return);
  }

  TempFolder appSupport_;
  std::unique_ptr<AppComposition> composition_;
  QWidget* window_ = nullptr;
};

// The till the program builds has its drawer button wired: in the demo shop
// it answers the demo text.
TEST_F(ProgramAtLogin, TheDemoTillsDrawerButtonAnswersTheDemoText) {
  signInToTheDemoShop();
  const bool tillShown = click("till_menu_drawer");
  window_->grab().save(QDir(testing::binaryDir()).filePath("screenshots/startup_demo_till.png"), "PNG");
  ASSERT_TRUE(tillShown);
  const auto noticeText = [&] {
    for (PosNoticeCard* card : window_->findChildren<PosNoticeCard*>()) {
      if (card->isVisible()) return card->content()->text();
    }
    return QString();
  };
  EXPECT_TRUE(runProgramUntil([&] { return noticeText() == "เดโม่ · จำลองเปิดลิ้นชักเงินแล้ว"; })) << noticeText().toStdString();
}

// The members page and the points rule page are the routes' own pages.
TEST_F(ProgramAtLogin, TheMembersRouteAndItsPointsRuleButtonOpenTheirPages) {
  signInToTheDemoShop();
  ASSERT_TRUE(runProgramUntil([&] { return shown("till_menu_drawer") != nullptr; }));
  window_->findChild<TamberloApp*>()->router().go("/admin/members");
  ASSERT_TRUE(click("member_point_rules"));
  EXPECT_TRUE(runProgramUntil([&] {
    for (auto* page : window_->findChildren<SettingsPointsPage*>()) {
      if (page->isVisible()) return true;
    }
    return false;
  }));
}

TEST_F(ProgramAtLogin, TheShopProfileRouteOpensThePageWithTheDemoShopsCard) {
  signInToTheDemoShop();
  ASSERT_TRUE(runProgramUntil([&] { return shown("till_menu_drawer") != nullptr; }));
  window_->findChild<TamberloApp*>()->router().go("/admin/settings/shop");
  EXPECT_TRUE(runProgramUntil([&] {
    for (auto* page : window_->findChildren<SettingsShopPage*>()) {
      if (page->isVisible()) return true;
    }
    return false;
  }));
  EXPECT_TRUE(runProgramUntil([&] { return shown("demo_shop_security_card") != nullptr; }));
}

}  // namespace
}  // namespace tamberlo
