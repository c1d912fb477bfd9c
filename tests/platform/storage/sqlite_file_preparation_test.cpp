#include "platform/storage/sqlite_file_preparation.hpp"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/damaged_files.hpp"
#include "tests/support/sqlite_file_faults.hpp"
#include "tests/support/temp_folder.hpp"

namespace tamberlo {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> namesIn(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  return names;
}

// A first start makes the file whole before any store opens it: its first
// page in the log mode, the owner's alone, and nothing else beside it.
TEST(SqliteFilePreparation, AMissingFileIsMadeWholeWithItsFirstPage) {
  TempFolder temp;
  const std::string file = (temp.path() / "preferences.sqlite").string();
  const mode_t previous = ::umask(022);
  EXPECT_FALSE(prepareSqliteFile(file, 1024).has_value());
  ::umask(previous);
  const std::string bytes = testing::fileBytes(file);
  ASSERT_EQ(bytes.size(), 1024u);
  EXPECT_EQ(bytes.substr(0, 16), std::string("SQLite format 3\0", 16));
  EXPECT_EQ(bytes[18], 2) << "written in the log mode";
  struct stat info {};
  ASSERT_EQ(::stat(file.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  EXPECT_EQ(namesIn(temp.path()), std::vector<std::string>{"preferences.sqlite"});
  EXPECT_FALSE(prepareSqliteFile(file, 1024).has_value()) << "a file made whole is taken as it is";
}

// On a full disk or in a folder that takes no new file, a first start
// leaves nothing behind, so the next start is a first start again.
TEST(SqliteFilePreparation, AFirstStartThatCannotWriteLeavesNoFile) {
  testing::HealSqliteFilesOnExit heal;
  auto& faults = testing::SqliteFileFaults::installed();
  for (const bool full : {true, false}) {
    SCOPED_TRACE(full ? "full disk" : "read-only folder");
    TempFolder temp;
    const std::string file = (temp.path() / "cloud.sqlite").string();
    if (full) {
      faults.failEveryWrite(file, SQLITE_FULL);
    } else {
      faults.refuseNewFiles(temp.path().string());
    }
    const auto failure = prepareSqliteFile(file, 0);
    faults.heal();
    ASSERT_TRUE(failure.has_value());
    EXPECT_EQ(failure->problem, full ? StoreOpenProblem::full : StoreOpenProblem::readOnly) << failure->detail;
    EXPECT_EQ(failure->file, file);
    EXPECT_TRUE(namesIn(temp.path()).empty());
  }
}

}  // namespace
}  // namespace tamberlo
