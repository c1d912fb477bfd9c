#include "platform/storage/sqlite_clean_end.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/log/memory_logger.hpp"
#include "platform/storage/sqlite_preferences.hpp"
#include "tests/support/damaged_files.hpp"
#include "tests/support/temp_folder.hpp"

namespace tamberlo {
namespace {

namespace fs = std::filesystem;
using testing::FileDamage;

// Rows read from the file only when asked for, as a shop's sales are.
const std::vector<std::string> kRowPrefixes = {"row_"};

std::unique_ptr<SqlitePreferences> openShop(const std::string& file, Logger& log) {
  return std::make_unique<SqlitePreferences>(file, log, std::chrono::seconds(5), kRowPrefixes);
}

// A file of an earlier run that ended cleanly.
void writeEarlierFile(const std::string& file) {
  MemoryLogger log;
  auto prefs = openShop(file, log);
  std::vector<std::pair<std::string, std::string>> entries = {{"shop_name", "ร้านป้าแดง"}};
  for (int i = 0; i < 300; ++i) entries.emplace_back("row_" + std::to_string(i), std::string(2000, 'v'));
  ASSERT_TRUE(prefs->setStrings(entries));
}

// Damage that leaves the file's size and time as they were, as a disk that
// went bad under a file nobody touched.
void rotUnseen(const std::string& file) {
  struct stat before {};
  ASSERT_EQ(::stat(file.c_str(), &before), 0);
  testing::damageFile(file, FileDamage::middleOverwritten);
  const timespec times[2] = {before.st_atim, before.st_mtim};
  ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
}

void writeThroughAnotherProgram(const std::string& file) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
  EXPECT_EQ(sqlite3_exec(db, "PRAGMA user_version = 7", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(db);
}

// A file is taken as whole only while it is exactly as a clean end left
// it: no mark after a crash, and any change since, however soon after the
// close, makes the mark not fit.
TEST(SqliteCleanEnd, TheMarkFitsOnlyAFileUntouchedSinceItsCleanEnd) {
  struct Case {
    const char* what;
    std::function<void(const std::string&)> after;
    bool fits;
  };
  const std::vector<Case> cases = {
      {"untouched", [](const std::string&) {}, true},
      {"no mark, as after a crash", [](const std::string& f) { clearSqliteCleanEnd(f); }, false},
      {"overwritten at once, same size",
       [](const std::string& f) { testing::damageFile(f, FileDamage::middleOverwritten); }, false},
      {"cut to nothing", [](const std::string& f) { testing::damageFile(f, FileDamage::cutToNothing); }, false},
      {"written by another program", writeThroughAnotherProgram, false},
      {"replaced by a copy of itself",
       [](const std::string& f) {
         fs::copy_file(f, f + ".copy");
         fs::rename(f + ".copy", f);
       },
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder temp;
    const std::string file = (temp.path() / "prefs.sqlite").string();
    writeEarlierFile(file);
    c.after(file);
    EXPECT_EQ(sqliteFileEndedCleanly(file), c.fits);
  }
}

// The mark is gone while the file is in use, so a run that never closes it
// (a crash, a power cut) leaves none; the clean close writes it again.
TEST(SqliteCleanEnd, TheMarkIsClearedAtOpenAndWrittenAtACleanClose) {
  TempFolder temp;
  const std::string file = (temp.path() / "prefs.sqlite").string();
  writeEarlierFile(file);
  ASSERT_TRUE(sqliteFileEndedCleanly(file));
  MemoryLogger log;
  auto prefs = openShop(file, log);
  ASSERT_TRUE(prefs->isOpen());
  EXPECT_FALSE(fs::exists(sqliteCleanEndMark(file)));
  ASSERT_TRUE(prefs->setString("shop_name", "ร้านใหม่"));
  prefs.reset();
  EXPECT_TRUE(sqliteFileEndedCleanly(file));
  struct stat info {};
  ASSERT_EQ(::stat(sqliteCleanEndMark(file).c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
}

// After a clean end the file opens without being read page by page; damage
// it hides is found by the first read that reaches it, which stops every
// write after it and leaves the file unmarked, so the next start checks it
// whole and refuses it. Without the mark the same file is refused at once.
TEST(SqliteCleanEnd, DamageBehindACleanEndIsFoundInUseAndRefusedAtTheNextStart) {
  for (const bool crashed : {false, true}) {
    SCOPED_TRACE(crashed ? "after a crash" : "after a clean end");
    TempFolder temp;
    const std::string file = (temp.path() / "prefs.sqlite").string();
    writeEarlierFile(file);
    rotUnseen(file);
    if (crashed) clearSqliteCleanEnd(file);
    MemoryLogger log;
    auto prefs = openShop(file, log);
    if (crashed) {
      ASSERT_TRUE(prefs->openFailure().has_value());
      EXPECT_EQ(prefs->openFailure()->problem, StoreOpenProblem::damaged);
      continue;
    }
    ASSERT_TRUE(prefs->isOpen()) << "a clean end is not read page by page";
    EXPECT_EQ(prefs->getString("shop_name"), "ร้านป้าแดง");
    prefs->keysWithPrefix("row_");
    prefs->stringsWithPrefix("row_", 0, 1000);
    EXPECT_TRUE(log.contains("Data file damaged"));
    const std::string before = testing::fileBytes(file);
    const std::string logBefore = testing::fileBytes(file + "-wal");
    EXPECT_FALSE(prefs->setString("shop_name", "written over"));
    EXPECT_FALSE(prefs->stage("shop_name", std::string("staged over")));
    prefs.reset();
    EXPECT_TRUE(testing::fileBytes(file) == before) << "nothing written after the damage was found";
    EXPECT_TRUE(testing::fileBytes(file + "-wal") == logBefore);
    EXPECT_FALSE(sqliteFileEndedCleanly(file));
    auto again = openShop(file, log);
    ASSERT_TRUE(again->openFailure().has_value());
    EXPECT_EQ(again->openFailure()->problem, StoreOpenProblem::damaged);
  }
}

}  // namespace
}  // namespace tamberlo
