#include "app/store_start_check.hpp"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/app_composition.hpp"
#include "app/splash_screen.hpp"
#include "app/store_open_recovery.hpp"
#include "platform/log/memory_logger.hpp"
#include "platform/storage/sqlite_clean_end.hpp"
#include "platform/time/clock.hpp"
#include "tests/support/damaged_files.hpp"
#include "tests/support/temp_folder.hpp"
#include "tests/support/widget_harness.hpp"

namespace tamberlo {
namespace {

namespace fs = std::filesystem;

// The waiting window's line while one is shown.
std::optional<std::string> shownStartCheckLine() {
  for (QWidget* top : QApplication::topLevelWidgets()) {
    if (qobject_cast<SplashScreen*>(top) == nullptr || !top->isVisible()) continue;
    const auto* line = top->findChild<QLabel*>();
    return line != nullptr ? line->text().toStdString() : std::string();
  }
  return std::nullopt;
}

// The files are checked on a worker while the loop turns: a long check
// shows the waiting window, which is gone once the check ends; a quick
// one shows none.
TEST(StoreStartCheck, TheFilesAreCheckedOnAWorkerWhileTheStartSaysItWaits) {
  testing::testApplication();
  for (const bool slow : {true, false}) {
    SCOPED_TRACE(slow ? "slow" : "quick");
    TempFolder temp;
    std::atomic<bool> release = !slow;
    std::optional<std::string> shown;
    // The loop's own watch: the window is read, then the check let go.
    QTimer watch;
    watch.setInterval(5);
    QObject::connect(&watch, &QTimer::timeout, [&] {
      if (auto line = shownStartCheckLine()) {
        shown = line;
        release = true;
      }
    });
    watch.start();
    std::vector<std::string> checked;
    std::thread::id checker;
    const bool goesOn =
        checkStoreFilesAhead(AppSupportDirectory(temp.path()), testing::testAssets(), [&](const std::string& file) {
          checker = std::this_thread::get_id();
          const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
          while (!release && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
          }
          checked.push_back(file);
        });
    watch.stop();
    EXPECT_TRUE(goesOn);
    EXPECT_NE(checker, std::this_thread::get_id());
    EXPECT_EQ(checked, (std::vector<std::string>{(temp.path() / "preferences.sqlite").string(),
                                                 (temp.path() / "cloud.sqlite").string()}));
    if (slow) {
      EXPECT_EQ(shown, StoreStartCheck::kWaitingText);
    } else {
      EXPECT_EQ(shown, std::nullopt) << "no window flashes for a quick check";
    }
    EXPECT_EQ(shownStartCheckLine(), std::nullopt);
  }
}

// Closing the waiting window is the shop quitting: the start ends after
// the check rather than opening the main window behind the shop's back.
TEST(StoreStartCheck, ClosingTheWaitingWindowEndsTheStart) {
  testing::testApplication();
  TempFolder temp;
  std::atomic<bool> release = false;
  QTimer watch;
  watch.setInterval(5);
  QObject::connect(&watch, &QTimer::timeout, [&] {
    for (QWidget* top : QApplication::topLevelWidgets()) {
      if (qobject_cast<SplashScreen*>(top) == nullptr || !top->isVisible()) continue;
      top->close();
      release = true;
    }
  });
  watch.start();
  const bool goesOn =
      checkStoreFilesAhead(AppSupportDirectory(temp.path()), testing::testAssets(), [&](const std::string&) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!release && std::chrono::steady_clock::now() < deadline) {
          std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
      });
  watch.stop();
  EXPECT_TRUE(release) << "the waiting window was shown";
  EXPECT_FALSE(goesOn);
}

// The check ahead looks at the very files the composition's stores open,
// which start over its verdicts; a damaged file found ahead is told and
// set aside as it was without it.
TEST(StoreStartCheck, TheStoresTakeTheVerdictsAndADamagedFileIsToldAsBefore) {
  testing::testApplication();
  TempFolder temp;
  const AppSupportDirectory data(temp.path() / "tamberlo");
  FixedClock clock{DateTime::local(2026, 12, 17, 20, 30, 5)};
  MemoryLogger log;
  std::vector<StoreOpenFailureNotice> notices;
  auto start = [&] {
    return composeWithStores({.compose = [&] { return std::make_unique<AppComposition>(testing::sourceDir(), data); },
                              .ask =
                                  [&](const StoreOpenFailureNotice& notice) {
                                    notices.push_back(notice);
                                    return true;
                                  },
                              .clock = clock,
                              .logger = log});
  };
  ASSERT_NE(start(), nullptr) << "a data folder of an earlier run";
  const fs::path preferences = data.path() / "preferences.sqlite";
  const fs::path cloud = data.path() / "cloud.sqlite";

  // Files that ended cleanly need no check; after a crash a verdict is kept
  // for each file that exists: these are the files the composition made.
  checkStoreFilesAhead(data, testing::testAssets());
  for (const fs::path& file : {preferences, cloud}) {
    EXPECT_FALSE(takeSqliteFileVerdict(file.string()).has_value()) << file;
    clearSqliteCleanEnd(file.string());
  }
  checkStoreFilesAhead(data, testing::testAssets());
  for (const fs::path& file : {preferences, cloud}) {
    EXPECT_TRUE(takeSqliteFileVerdict(file.string()).has_value()) << file;
  }
  checkStoreFilesAhead(data, testing::testAssets());
  ASSERT_NE(start(), nullptr);
  EXPECT_TRUE(notices.empty());

  testing::damageFile(preferences, testing::FileDamage::middleOverwritten);
  const std::string before = testing::fileBytes(preferences);
  checkStoreFilesAhead(data, testing::testAssets());
  ASSERT_NE(start(), nullptr);
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0].title, "ไฟล์ข้อมูลร้านเสียหาย");
  EXPECT_TRUE(testing::fileBytes(data.path() / "preferences.damaged-20261217-203005.sqlite") == before);
}

}  // namespace
}  // namespace tamberlo
