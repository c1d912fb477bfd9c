#include "app/app_composition.hpp"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>

#include <QCoreApplication>
#include <QDir>

#include "app/tamberlo_app.hpp"
#include "features/auth/login_page.hpp"
#include "tests/support/temp_folder.hpp"
#include "tests/support/widget_harness.hpp"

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
  EXPECT_EQ(composition->window()->windowTitle(), TamberloApp::kTitle);
  EXPECT_EQ(composition->window()->size(), QGuiApplication::primaryScreen()->availableGeometry().size());
  const QString png = QDir(testing::binaryDir()).filePath("screenshots/startup_program_window.png");
  QDir(testing::binaryDir()).mkpath("screenshots");
  composition->window()->grab().save(png, "PNG");
  composition.reset();
}

}  // namespace
}  // namespace tamberlo
