#include "app/store_open_recovery.hpp"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <QPushButton>
#include <QTimer>
#include <QWidget>
#include <filesystem>
#include <optional>
#include <vector>

#include "app/app_composition.hpp"
#include "features/auth/store_open_failure_dialog.hpp"
#include "platform/log/memory_logger.hpp"
#include "platform/storage/sqlite_preferences.hpp"
#include "platform/time/clock.hpp"
#include "tests/support/damaged_files.hpp"
#include "tests/support/sqlite_file_faults.hpp"
#include "tests/support/temp_folder.hpp"
#include "tests/support/widget_harness.hpp"

namespace tamberlo {
namespace {

namespace fs = std::filesystem;

// The start over a data folder of the test's own, answering the notice as
// the test says and keeping what it was shown.
struct RecoveryStart {
  explicit RecoveryStart(bool setAside) : setAside(setAside) {}

  std::unique_ptr<AppComposition> run() {
    return composeWithStores(
        {.compose =
             [this] { return std::make_unique<AppComposition>(testing::sourceDir(), AppSupportDirectory(data())); },
         .ask =
             [this](const StoreOpenFailureNotice& notice) {
               notices.push_back(notice);
               return setAside;
             },
         .clock = clock,
         .logger = log});
  }
  fs::path data() const { return temp.path() / "tamberlo"; }
  fs::path file(const char* name) const { return data() / name; }
  // A data folder of an earlier run, with one value in each store.
  void makeEarlierFolder() {
    auto first = run();
    ASSERT_NE(first, nullptr);
  }

  TempFolder temp;
  bool setAside;
  FixedClock clock{DateTime::local(2026, 12, 17, 20, 30, 5)};
  MemoryLogger log;
  std::vector<StoreOpenFailureNotice> notices;
};

// A damaged file of either store never ends the program: the shop is told,
// and a shop that quits leaves the file exactly as it was.
TEST(StoreOpenRecovery, ADamagedFileIsToldAndLeftAsItWasWhenTheShopQuits) {
  testing::testApplication();
  for (const char* name : {"preferences.sqlite", "cloud.sqlite"}) {
    for (auto damage : {testing::FileDamage::cutInHalf, testing::FileDamage::middleOverwritten}) {
      SCOPED_TRACE(name);
      RecoveryStart start(false);
      start.makeEarlierFolder();
      testing::damageFile(start.file(name), damage);
      const std::string before = testing::fileBytes(start.file(name));

      EXPECT_EQ(start.run(), nullptr);

      ASSERT_EQ(start.notices.size(), 1u);
      EXPECT_EQ(start.notices[0].title, "ไฟล์ข้อมูลร้านเสียหาย");
      EXPECT_EQ(start.notices[0].file, "ไฟล์: " + start.file(name).string());
      EXPECT_TRUE(start.notices[0].canSetAside);
      EXPECT_TRUE(testing::fileBytes(start.file(name)) == before);
    }
  }
}

// Set aside, the damaged file is kept whole under its dated name and the
// shop starts on a fresh one.
TEST(StoreOpenRecovery, ASetAsideFileIsKeptUnderADatedNameAndTheShopStartsAnew) {
  testing::testApplication();
  RecoveryStart start(true);
  start.makeEarlierFolder();
  testing::damageFile(start.file("preferences.sqlite"), testing::FileDamage::middleOverwritten);
  const std::string before = testing::fileBytes(start.file("preferences.sqlite"));

  auto composition = start.run();

  ASSERT_NE(composition, nullptr);
  ASSERT_EQ(start.notices.size(), 1u);
  const fs::path kept = start.file("preferences.damaged-20261217-203005.sqlite");
  EXPECT_NE(start.notices[0].whatToDo.find(kept.filename().string()), std::string::npos);
  EXPECT_TRUE(testing::fileBytes(kept) == before);
  composition.reset();
  SqlitePreferences fresh(start.file("preferences.sqlite").string(), start.log);
  EXPECT_TRUE(fresh.isOpen());
}

// A file that may not be written or a full disk is said at start with its
// real cause; nothing is set aside, whatever is answered.
TEST(StoreOpenRecovery, AnUnwritableOrFullDataFolderIsToldAtStart) {
  testing::testApplication();
  testing::HealSqliteFilesOnExit heal;
  auto& faults = testing::SqliteFileFaults::installed();
  struct Case {
    const char* name;
    std::function<void(const std::string&)> spoil;
    const char* title;
  };
  const std::vector<Case> cases = {
      {"read-only preferences", [&](const std::string& f) { faults.openReadOnly(f + "/preferences.sqlite"); },
       "บันทึกข้อมูลร้านไม่ได้"},
      {"read-only folder", [&](const std::string& f) { faults.refuseNewFiles(f); }, "บันทึกข้อมูลร้านไม่ได้"},
      {"full disk", [&](const std::string& f) { faults.failEveryWrite(f, SQLITE_FULL); }, "พื้นที่เก็บข้อมูลเต็ม"},
      {"full disk under the cloud",
       [&](const std::string& f) { faults.failEveryWrite(f + "/cloud.sqlite", SQLITE_FULL); }, "พื้นที่เก็บข้อมูลเต็ม"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RecoveryStart start(true);
    start.makeEarlierFolder();
    c.spoil(start.data().string());
    EXPECT_EQ(start.run(), nullptr);
    faults.heal();
    ASSERT_EQ(start.notices.size(), 1u);
    EXPECT_EQ(start.notices[0].title, c.title);
    EXPECT_FALSE(start.notices[0].canSetAside);
    EXPECT_FALSE(fs::exists(start.file("preferences.damaged-20261217-203005.sqlite")));
  }
}

// The window offers both ways on for a damaged file and quitting alone
// for the rest; its answer is the button pressed.
TEST(StoreOpenRecovery, TheWindowAnswersWithTheButtonPressed) {
  testing::testApplication();
  const StoreOpenFailure damaged{.problem = StoreOpenProblem::damaged, .file = "/d/preferences.sqlite", .detail = "x"};
  const StoreOpenFailure full{.problem = StoreOpenProblem::full, .file = "/d/preferences.sqlite", .detail = "x"};
  auto press = [](bool setAside) {
    QTimer::singleShot(0, [setAside] {
      for (QWidget* top : QApplication::topLevelWidgets()) {
        auto* dialog = qobject_cast<StoreOpenFailureDialog*>(top);
        if (dialog == nullptr || !dialog->isVisible()) continue;
        EXPECT_EQ(dialog->setAsideButton() != nullptr, setAside);
        (setAside ? dialog->setAsideButton() : dialog->quitButton())->click();
      }
    });
  };
  press(true);
  EXPECT_TRUE(askInStoreOpenFailureWindow(storeOpenFailureNotice(damaged, "k.sqlite")));
  press(false);
  EXPECT_FALSE(askInStoreOpenFailureWindow(storeOpenFailureNotice(full, "k.sqlite")));
}

// The shop's files are its own: a folder left open by an earlier version
// is tightened at start, and every file the stores make is the owner's alone.
TEST(StoreOpenRecovery, TheDataFolderAndItsFilesAreTheOwnersAlone) {
  testing::testApplication();
  RecoveryStart start(false);
  fs::create_directories(start.data());
  fs::permissions(start.data(), fs::perms(0755));
  auto composition = start.run();
  ASSERT_NE(composition, nullptr);
  struct stat info {};
  ASSERT_EQ(::stat(start.data().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  for (const auto& entry : fs::recursive_directory_iterator(start.data())) {
    SCOPED_TRACE(entry.path().string());
    ASSERT_EQ(::lstat(entry.path().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, entry.is_directory() ? 0700u : 0600u);
  }
}

}  // namespace
}  // namespace tamberlo
