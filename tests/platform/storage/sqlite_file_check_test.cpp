#include "platform/storage/sqlite_file_check.hpp"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/log/memory_logger.hpp"
#include "platform/storage/sqlite_clean_end.hpp"
#include "platform/storage/sqlite_preferences.hpp"
#include "tests/support/damaged_files.hpp"
#include "tests/support/temp_folder.hpp"

namespace tamberlo {
namespace {

namespace fs = std::filesystem;
using testing::FileDamage;

// Rows read from the file only when asked for, as a shop's sales are.
const std::vector<std::string> kCheckAheadRowPrefixes = {"row_"};

std::unique_ptr<SqlitePreferences> openCheckAheadPreferences(const std::string& file, Logger& log) {
  return std::make_unique<SqlitePreferences>(file, log, std::chrono::seconds(5), kCheckAheadRowPrefixes);
}

// A preferences file of an earlier run, its log moved into it at close;
// without the mark of a clean end, as a crash leaves it, unless asked.
void writeEarlierPreferencesEnding(const std::string& file, bool cleanEnd) {
  MemoryLogger log;
  auto prefs = openCheckAheadPreferences(file, log);
  std::vector<std::pair<std::string, std::string>> entries = {{"shop_name", "ร้านป้าแดง"}};
  for (int i = 0; i < 200; ++i) entries.emplace_back("row_" + std::to_string(i), std::string(500, 'v'));
  ASSERT_TRUE(prefs->setStrings(entries));
  prefs.reset();
  if (!cleanEnd) clearSqliteCleanEnd(file);
}

void writeEarlierPreferences(const std::string& file) { writeEarlierPreferencesEnding(file, false); }

// A write by another window, which keeps the file open: it sits in the log.
void writeThroughAnotherConnection(const std::string& file) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
  sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
  EXPECT_EQ(sqlite3_exec(db, "PRAGMA user_version = 7", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(db);
}

void noChange(const std::string&) {}

// A verdict is kept for the file as it was checked, whole or damaged, and
// serves one open; a file that changed since, in size, in its log or by
// being another file, gets none, so its store checks it again.
TEST(SqliteFileCheckAhead, AVerdictIsKeptForTheFileAsItWasCheckedAndServesOneOpen) {
  struct Case {
    const char* what;
    std::function<void(const std::string&)> before;
    std::function<void(const std::string&)> after;
    bool kept;
    bool damaged;
  };
  const std::vector<Case> cases = {
      {"whole", writeEarlierPreferences, noChange, true, false},
      {"overwritten in the middle",
       [](const std::string& f) {
         writeEarlierPreferences(f);
         testing::damageFile(f, FileDamage::middleOverwritten);
       },
       noChange, true, true},
      {"cut in half",
       [](const std::string& f) {
         writeEarlierPreferences(f);
         testing::damageFile(f, FileDamage::cutInHalf);
       },
       noChange, true, true},
      {"written after the check", writeEarlierPreferences, writeThroughAnotherConnection, false, false},
      {"cut after the check", writeEarlierPreferences,
       [](const std::string& f) { testing::damageFile(f, FileDamage::cutInHalf); }, false, false},
      {"replaced after the check", writeEarlierPreferences,
       [](const std::string& f) {
         const std::string copy = f + ".copy";
         fs::copy_file(f, copy);
         fs::rename(copy, f);
       },
       false, false},
      {"missing", noChange, noChange, false, false},
      {"ended cleanly: not checked", [](const std::string& f) { writeEarlierPreferencesEnding(f, true); }, noChange,
       false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder temp;
    const std::string file = (temp.path() / "preferences.sqlite").string();
    c.before(file);
    checkSqliteFileAhead(file);
    c.after(file);
    const auto verdict = takeSqliteFileVerdict(file);
    ASSERT_EQ(verdict.has_value(), c.kept);
    if (verdict) {
      ASSERT_EQ(verdict->has_value(), c.damaged);
      if (c.damaged) {
        EXPECT_EQ((*verdict)->problem, StoreOpenProblem::damaged) << (*verdict)->detail;
        EXPECT_EQ((*verdict)->file, file);
      }
    }
    EXPECT_FALSE(takeSqliteFileVerdict(file).has_value()) << "a verdict serves one open";
  }
}

// 4 KB overwritten in the middle of the rows, the file's size and time
// kept: damage a check made just before could not have seen.
void overwriteKeepingSizeAndTime(const std::string& file) {
  const auto modified = fs::last_write_time(file);
  testing::damageFile(file, FileDamage::middleOverwritten);
  fs::last_write_time(file, modified);
}

// The store opening a file checked ahead takes the verdict and reads no
// page again: damage that kept the file's size and time goes unseen until
// its rows are read, while damage that changed the file is found by the
// store's own check. A file found damaged ahead is refused as before.
TEST(SqliteFileCheckAhead, TheStoreTakesTheVerdictAndChecksAFileThatChangedSince) {
  struct Case {
    const char* what;
    std::function<void(const std::string&)> after;
    bool opens;
  };
  const std::vector<Case> cases = {
      {"whole", noChange, true},
      {"overwritten unseen after the check", overwriteKeepingSizeAndTime, true},
      {"cut after the check", [](const std::string& f) { testing::damageFile(f, FileDamage::cutInHalf); }, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder temp;
    const std::string file = (temp.path() / "preferences.sqlite").string();
    writeEarlierPreferences(file);
    checkSqliteFileAhead(file);
    c.after(file);
    MemoryLogger log;
    auto prefs = openCheckAheadPreferences(file, log);
    ASSERT_EQ(prefs->isOpen(), c.opens);
    if (c.opens) {
      EXPECT_EQ(prefs->getString("shop_name"), "ร้านป้าแดง");
    } else {
      ASSERT_TRUE(prefs->openFailure());
      EXPECT_EQ(prefs->openFailure()->problem, StoreOpenProblem::damaged) << prefs->openFailure()->detail;
    }
  }
  TempFolder temp;
  const std::string damaged = (temp.path() / "preferences.sqlite").string();
  writeEarlierPreferences(damaged);
  testing::damageFile(damaged, FileDamage::middleOverwritten);
  const std::string bytes = testing::fileBytes(damaged);
  checkSqliteFileAhead(damaged);
  MemoryLogger log;
  auto refused = openCheckAheadPreferences(damaged, log);
  ASSERT_TRUE(refused->openFailure());
  EXPECT_EQ(refused->openFailure()->problem, StoreOpenProblem::damaged);
  EXPECT_TRUE(testing::fileBytes(damaged) == bytes) << "neither the check nor the open wrote into it";
}

}  // namespace
}  // namespace tamberlo
