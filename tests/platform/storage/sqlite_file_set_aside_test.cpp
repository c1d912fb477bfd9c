#include "platform/storage/sqlite_file_set_aside.hpp"

#include <gtest/gtest.h>

#include "platform/log/memory_logger.hpp"
#include "platform/storage/sqlite_preferences.hpp"
#include "tests/support/temp_folder.hpp"

namespace tamberlo {
namespace {

namespace fs = std::filesystem;

TEST(SqliteFileSetAside, NamesTheKeptCopyByItsStampBesideTheFile) {
  EXPECT_EQ(setAsideSqliteName("/data/tamberlo/preferences.sqlite", "20261217-203000"),
            fs::path("/data/tamberlo/preferences.damaged-20261217-203000.sqlite"));
}

// The log moves with its database, so the kept copy opens with every
// value, those not yet copied into the file too; a fresh file can then
// take the old name.
TEST(SqliteFileSetAside, TheKeptCopyOpensWholeAndTheNameIsFree) {
  TempFolder temp;
  MemoryLogger log;
  const fs::path file = temp.path() / "preferences.sqlite";
  SqlitePreferences writer(file.string(), log);
  ASSERT_TRUE(writer.setString("sale", "kept"));
  ASSERT_TRUE(fs::exists(fs::path(file.string() + "-wal")));

  const fs::path kept = setAsideSqliteFile(file, "20261217-203000");

  EXPECT_FALSE(fs::exists(file));
  EXPECT_FALSE(fs::exists(fs::path(file.string() + "-wal")));
  SqlitePreferences reopened(kept.string(), log);
  EXPECT_EQ(reopened.getString("sale"), "kept");
  SqlitePreferences fresh(file.string(), log);
  EXPECT_TRUE(fresh.isOpen());
  EXPECT_TRUE(fresh.keys().empty());
}

}  // namespace
}  // namespace tamberlo
