#include "app/store_open_recovery.hpp"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <QApplication>
#include <QPushButton>
#include <QTimer>
#include <QWidget>
#include <filesystem>
#include <map>
#include <optional>
#include <vector>

#include "app/app_composition.hpp"
#include "app/receipt_counter_carry.hpp"
#include "core/receipts/receipt_number.hpp"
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

// Room for the cloud store's tables in the log, but not for the write after.
constexpr long long kRoomForTheCloudsTables = 40 * 1024;

// The bytes of every file of the data folder whose name starts with `name`
// (a store's file, its log, its marks), to show that a start wrote nothing.
std::map<std::string, std::string> filesNamed(const fs::path& folder, const std::string& name) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::directory_iterator(folder)) {
    const std::string entryName = entry.path().filename().string();
    if (entryName.starts_with(name)) files[entryName] = testing::fileBytes(entry.path());
  }
  return files;
}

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
         .logger = log,
         .afterSetAside =
             [this](const std::string& kept, const std::string& file) {
               if (afterSetAside) afterSetAside(kept, file, log);
             }});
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
  std::function<void(const std::string&, const std::string&, Logger&)> afterSetAside;
};

// A damaged file of either store never ends the program: the shop is told,
// and a shop that quits leaves the file exactly as it was.
TEST(StoreOpenRecovery, ADamagedFileIsToldAndLeftAsItWasWhenTheShopQuits) {
  testing::testApplication();
  for (const char* name : {"preferences.sqlite", "cloud.sqlite"}) {
    for (auto damage :
         {testing::FileDamage::cutInHalf, testing::FileDamage::cutToNothing, testing::FileDamage::middleOverwritten}) {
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

// A file that may not be written, a full disk or a folder in a file's place
// is said at start with its real cause; nothing is written into the
// store's files and nothing is set aside, whatever is answered.
TEST(StoreOpenRecovery, AnUnwritableOrFullDataFolderIsToldAtStart) {
  testing::testApplication();
  testing::HealSqliteFilesOnExit heal;
  auto& faults = testing::SqliteFileFaults::installed();
  struct Case {
    const char* name;
    std::function<void(const std::string&)> spoil;
    const char* failing;
    const char* title;
  };
  auto folderInPlace = [](const std::string& file) {
    fs::remove(file);
    fs::create_directory(file);
  };
  const std::vector<Case> cases = {
      {"read-only preferences", [&](const std::string& f) { faults.openReadOnly(f + "/preferences.sqlite"); },
       "preferences.sqlite", "บันทึกข้อมูลร้านไม่ได้"},
      {"read-only folder", [&](const std::string& f) { faults.refuseNewFiles(f); }, "preferences.sqlite",
       "บันทึกข้อมูลร้านไม่ได้"},
      {"full disk", [&](const std::string& f) { faults.failEveryWrite(f, SQLITE_FULL); }, "preferences.sqlite",
       "พื้นที่เก็บข้อมูลเต็ม"},
      {"full disk under the cloud",
       [&](const std::string& f) { faults.failEveryWrite(f + "/cloud.sqlite", SQLITE_FULL); }, "cloud.sqlite",
       "พื้นที่เก็บข้อมูลเต็ม"},
      {"full disk, the cloud's file only begun",
       [&](const std::string& f) {
         testing::writeFirstPageOnly(f + "/cloud.sqlite");
         faults.failEveryWrite(f + "/cloud.sqlite", SQLITE_FULL);
       },
       "cloud.sqlite", "พื้นที่เก็บข้อมูลเต็ม"},
      {"a folder in the preferences' place", [&](const std::string& f) { folderInPlace(f + "/preferences.sqlite"); },
       "preferences.sqlite", "มีโฟลเดอร์อยู่แทนไฟล์ข้อมูลร้าน"},
      {"a folder in the cloud's place", [&](const std::string& f) { folderInPlace(f + "/cloud.sqlite"); },
       "cloud.sqlite", "มีโฟลเดอร์อยู่แทนไฟล์ข้อมูลร้าน"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RecoveryStart start(true);
    start.makeEarlierFolder();
    c.spoil(start.data().string());
    const auto before = filesNamed(start.data(), c.failing);
    EXPECT_EQ(start.run(), nullptr);
    faults.heal();
    ASSERT_EQ(start.notices.size(), 1u);
    EXPECT_EQ(start.notices[0].title, c.title);
    EXPECT_EQ(start.notices[0].file, "ไฟล์: " + start.file(c.failing).string());
    EXPECT_FALSE(start.notices[0].canSetAside);
    EXPECT_TRUE(filesNamed(start.data(), c.failing) == before) << "nothing was written";
    EXPECT_FALSE(fs::exists(start.file("preferences.damaged-20261217-203005.sqlite")));
  }
}

// A disk with room for a little more: the first write of the open is the
// one that finds it full, so a file that was only begun (its first page)
// is told full as it was, not first filled with tables.
TEST(StoreOpenRecovery, ANearlyFullDiskIsToldBeforeAnythingGoesIntoTheFile) {
  testing::testApplication();
  testing::HealSqliteFilesOnExit heal;
  auto& faults = testing::SqliteFileFaults::installed();
  RecoveryStart start(true);
  start.makeEarlierFolder();
  const std::string cloud = start.file("cloud.sqlite").string();
  testing::writeFirstPageOnly(cloud);
  ASSERT_EQ(fs::file_size(cloud), 4096u);
  faults.leaveRoomFor(cloud, kRoomForTheCloudsTables);

  EXPECT_EQ(start.run(), nullptr);

  faults.heal();
  ASSERT_EQ(start.notices.size(), 1u);
  EXPECT_EQ(start.notices[0].title, "พื้นที่เก็บข้อมูลเต็ม");
  EXPECT_EQ(fs::file_size(cloud), 4096u);
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open_v2(cloud.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  sqlite3_stmt* tables = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT count(*) FROM sqlite_schema", -1, &tables, nullptr), SQLITE_OK);
  ASSERT_EQ(sqlite3_step(tables), SQLITE_ROW);
  EXPECT_EQ(sqlite3_column_int(tables, 0), 0) << "no table went into it";
  sqlite3_finalize(tables);
  sqlite3_close(db);
}

// A fresh file after a set-aside does not number the day's receipts from 1
// again: the counter goes on past what the kept copy had issued.
TEST(StoreOpenRecovery, AReceiptNumberIsNeverIssuedTwiceAfterASetAside) {
  testing::testApplication();
  RecoveryStart start(true);
  start.makeEarlierFolder();
  const DateTime sold = DateTime::local(2026, 12, 18, 9, 15, 0);
  {
    SqlitePreferences earlier(start.file("preferences.sqlite").string(), start.log);
    ReceiptNumberIssuer issuer(earlier);
    EXPECT_EQ(issuer.next(sold, "0812223333", 1).get(), "261218010001");
    EXPECT_EQ(issuer.next(sold, "0812223333", 1).get(), "261218010002");
    std::vector<std::pair<std::string, std::string>> rows;
    for (int i = 0; i < 300; ++i) rows.emplace_back("filler_" + std::to_string(i), std::string(2000, 'f'));
    ASSERT_TRUE(earlier.setStrings(rows));
  }
  testing::damageFile(start.file("preferences.sqlite"), testing::FileDamage::middleOverwritten);
  start.afterSetAside = carryReceiptCountersAfterSetAside;

  auto composition = start.run();

  ASSERT_NE(composition, nullptr);
  ASSERT_EQ(start.notices.size(), 1u);
  composition.reset();
  SqlitePreferences fresh(start.file("preferences.sqlite").string(), start.log);
  ReceiptNumberIssuer issuer(fresh);
  EXPECT_EQ(issuer.next(sold, "0812223333", 1).get(), "261218010003");
  EXPECT_EQ(issuer.next(sold.add(std::chrono::hours(24)), "0812223333", 1).get(), "261219010001");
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
