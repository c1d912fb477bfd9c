/*
 * Exercises the preferences store kept in a SQLite file. A store answers from a copy in memory,
 * except for keys under prefixes it was told not to cache, so the tests use a second store, a
 * reload or a reopened file to see what was really written. Raw sqlite3 handles build files of
 * older layouts and hold the write lock to make writes fail. Commits on a worker answer through a
 * ManualScheduler, which the test must run until the future is done. Staged values wait in the
 * store until the next write takes them along.
 */
#include "platform/storage/sqlite_preferences.hpp"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <sys/stat.h>
#include <unistd.h>
#include <cmath>
#include <filesystem>
#include <functional>
#include <thread>

#include "platform/async/manual_scheduler.hpp"
#include "platform/log/memory_logger.hpp"
#include "platform/storage/memory_preferences.hpp"
#include "tests/support/damaged_files.hpp"
#include "tests/support/sqlite_file_faults.hpp"
#include "tests/support/unusable_sqlite_starts.hpp"

namespace tamberlo {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Gives each test a folder of its own, named by test and process id, so that test processes
// running side by side do not share a file. The log is a member, so lines from every store a test
// opens with it gather in one place, and a test can require at its end that nothing was logged.
class SqlitePreferencesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ =
        fs::temp_directory_path() / ("tamberlo_prefs_" + std::string(info->name()) + "_" + std::to_string(::getpid()));
    // A run that was killed never reached TearDown, and process ids come round again, so a
    // leftover folder is emptied first.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string file() const { return (dir_ / "prefs.sqlite").string(); }

  fs::path dir_;
  MemoryLogger log_;
};

TEST_F(SqlitePreferencesTest, ValuesSurviveReopeningWithTheirTypesAndOrder) {
  // A key that would end an SQL string and drop the table if it were pasted into a statement. It
  // has to come back as an ordinary key, with the other rows still there.
  const std::string sqlKey = "k'); DROP TABLE preferences; --";
  {
    SqlitePreferences prefs(file(), log_);
    ASSERT_TRUE(prefs.isOpen());
    EXPECT_TRUE(prefs.setString("tamberlo_shop_session_v1", R"({"storeId":"0812345678"})"));
    EXPECT_TRUE(prefs.setBool("flag", false));
    EXPECT_TRUE(prefs.setInt("big", INT64_MIN));
    // The sum is not exactly 0.3 as a double, so a store that rounded it to a short decimal text
    // would fail the exact comparison after reopening.
    EXPECT_TRUE(prefs.setDouble("rate", 0.1 + 0.2));
    EXPECT_TRUE(prefs.setStringList("list", {"ก", "", "with \"quote\""}));
    EXPECT_TRUE(prefs.setStringList("empty_list", {}));
    // The length is given because the literal would otherwise end at its zero byte; all three
    // bytes must come back.
    EXPECT_TRUE(prefs.setString(sqlKey, std::string("a\0b", 3)));
    EXPECT_TRUE(prefs.setString("flag_again", "x"));
    EXPECT_TRUE(prefs.setBool("flag", true));  // overwrite keeps the place
    EXPECT_TRUE(prefs.remove("flag_again"));
  }
  SqlitePreferences reopened(file(), log_);
  // "flag" was written second and overwritten near the end, yet stays second; "flag_again" was
  // removed and leaves no gap in the order.
  EXPECT_EQ(reopened.keys(), (std::vector<std::string>{"tamberlo_shop_session_v1", "flag", "big", "rate", "list",
                                                       "empty_list", sqlKey}));
  EXPECT_EQ(reopened.getString("tamberlo_shop_session_v1"), R"({"storeId":"0812345678"})");
  EXPECT_EQ(reopened.getBool("flag"), true);
  EXPECT_EQ(reopened.getInt("big"), INT64_MIN);
  EXPECT_EQ(reopened.getDouble("rate"), 0.1 + 0.2);
  EXPECT_EQ(reopened.getStringList("list"), (std::vector<std::string>{"ก", "", "with \"quote\""}));
  EXPECT_EQ(reopened.getStringList("empty_list"), std::vector<std::string>{});
  EXPECT_EQ(reopened.getString(sqlKey), std::string("a\0b", 3));
  EXPECT_EQ(reopened.getInt("flag"), std::nullopt);
  EXPECT_EQ(reopened.getString("big"), std::nullopt);
  EXPECT_TRUE(log_.lines().empty());
}

// Asks the file itself for its page size through a separate read-only connection. It answers 0
// when the query gives no row, which matches none of the sizes expected here.
int64_t filePageSize(const std::string& path) {
  sqlite3* db = nullptr;
  sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  sqlite3_stmt* stmt = nullptr;
  sqlite3_prepare_v2(db, "PRAGMA page_size", -1, &stmt, nullptr);
  const int64_t size = sqlite3_step(stmt) == SQLITE_ROW ? sqlite3_column_int64(stmt, 0) : 0;
  sqlite3_finalize(stmt);
  sqlite3_close(db);
  return size;
}

// A new file is made with small pages, so a commit that changes a small row
// logs a small page; a file made with other pages keeps them, and its
// values, and takes writes.
TEST_F(SqlitePreferencesTest, ANewFileHasSmallPagesAndAnOlderFileKeepsItsOwn) {
  {
    SqlitePreferences prefs(file(), log_);
    ASSERT_TRUE(prefs.setString("a", "1"));
  }
  EXPECT_EQ(filePageSize(file()), 1024);

  const std::string older = (dir_ / "older.sqlite").string();
  {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(older.c_str(), &db), SQLITE_OK);
    // The page size has to be set before anything is written, as SQLite fixes it with the first
    // page and does not change it once the file is in WAL mode. The table gives the file content
    // of its own, so the store meets a file already made.
    ASSERT_EQ(sqlite3_exec(db, "PRAGMA page_size=4096; PRAGMA journal_mode=WAL; CREATE TABLE made(x)", nullptr, nullptr,
                           nullptr),
              SQLITE_OK);
    sqlite3_close(db);
  }
  ASSERT_EQ(filePageSize(older), 4096);
  {
    SqlitePreferences prefs(older, log_);
    ASSERT_TRUE(prefs.isOpen());
    ASSERT_TRUE(prefs.setString("b", "2"));
  }
  EXPECT_EQ(filePageSize(older), 4096);
  EXPECT_EQ(SqlitePreferences(older, log_).getString("b"), "2");
}

TEST_F(SqlitePreferencesTest, SecondConnectionSeesWritesAfterReload) {
  SqlitePreferences writer(file(), log_);
  SqlitePreferences reader(file(), log_);
  writer.setString("a", "1");
  writer.setInt("b", 2);
  // The reader still answers from the copy it made at open; the writer's rows reach that copy only
  // with a reload.
  EXPECT_FALSE(reader.containsKey("a"));
  reader.reload();
  EXPECT_EQ(reader.getString("a"), "1");
  EXPECT_EQ(reader.getInt("b"), 2);

  writer.remove("a");
  reader.reload();
  EXPECT_FALSE(reader.containsKey("a"));
  EXPECT_EQ(reader.keys(), std::vector<std::string>{"b"});
}

TEST_F(SqlitePreferencesTest, ReloadFollowsEveryKindOfChangeByAnotherConnection) {
  SqlitePreferences writer(file(), log_);
  SqlitePreferences reader(file(), log_);
  writer.setString("kept", "1");
  writer.setString("changed", "1");
  writer.setString("removed", "1");
  reader.reload();
  reader.reload();  // nothing new: the copy stays as it is

  // One key removed and another added keeps the count; both are seen.
  writer.setString("changed", "2");
  writer.remove("removed");
  writer.setBool("added", true);
  reader.reload();
  // Three keys before and three after, so a reload that compared only the number of rows would
  // miss the swap of "removed" for "added". "changed" keeps its place, as its row was updated and
  // not written anew.
  EXPECT_EQ(reader.keys(), (std::vector<std::string>{"kept", "changed", "added"}));
  EXPECT_EQ(reader.getString("changed"), "2");
  EXPECT_EQ(reader.getBool("added"), true);

  // The reader's own writes do not hide later writes of the other.
  reader.setString("mine", "r");
  writer.setString("kept", "3");
  reader.reload();
  EXPECT_EQ(reader.getString("kept"), "3");
  EXPECT_EQ(reader.getString("mine"), "r");
}

// The newest row removed and another written in its place: the new row
// is newer than anything the reader saw, though the count stays.
TEST_F(SqlitePreferencesTest, ReloadSeesARowWrittenAfterTheNewestWasRemoved) {
  ManualScheduler loop;
  SqlitePreferences writer(file(), log_);
  SqlitePreferences reader(file(), log_);
  ASSERT_TRUE(writer.setString("a", "1"));
  ASSERT_TRUE(writer.setString("newest", "1"));
  reader.reload();
  // There are two rows before this removal and two after the next write, so the row count alone
  // cannot tell the reader that "newest" went and "b" came.
  ASSERT_TRUE(writer.remove("newest"));
  ASSERT_TRUE(writer.setString("b", "1"));
  reader.reload();
  EXPECT_EQ(reader.keys(), (std::vector<std::string>{"a", "b"}));

  // The same through a commit on a worker.
  Future<bool> committed = writer.commitStrings(loop, {{"c", "1"}}, {"b"});
  // The worker's answer is delivered by the loop, so the future cannot finish until the loop runs.
  // The ten seconds only keep a lost answer from hanging the test.
  ASSERT_TRUE(loop.runUntil([&] { return committed.isDone(); }, 10s));
  ASSERT_TRUE(committed.get());
  reader.reload();
  // The commit added "c" and removed "b" together, so the count is again two on both sides of it.
  EXPECT_EQ(reader.keys(), (std::vector<std::string>{"a", "c"}));
}

// A value written again as it is stored leaves the file as it was: nothing
// reaches the write-ahead log.
TEST_F(SqlitePreferencesTest, AValueWrittenAgainUnchangedWritesNothing) {
  ManualScheduler loop;
  SqlitePreferences prefs(file(), log_);
  ASSERT_TRUE(prefs.setString("text", "v"));
  ASSERT_TRUE(prefs.setInt("number", 7));
  // The log only grows while nothing moves it into the file.
  const auto logBytes = [&] { return fs::file_size(file() + "-wal"); };
  // Taken after both values are in the log, so any frame the four repeated writes below add would
  // make the file longer than this.
  const auto before = logBytes();
  EXPECT_TRUE(prefs.setString("text", "v"));
  EXPECT_TRUE(prefs.setInt("number", 7));
  EXPECT_TRUE(prefs.setStrings({{"text", "v"}}));
  Future<bool> committed = prefs.commitValues(loop, {{"number", PreferenceValue(int64_t{7})}}, {});
  ASSERT_TRUE(loop.runUntil([&] { return committed.isDone(); }, 10s));
  EXPECT_TRUE(committed.get());
  EXPECT_EQ(logBytes(), before);

  // A value of another type is a change.
  EXPECT_TRUE(prefs.setString("number", "7"));
  // The text "7" and the integer 7 show the same digits but differ in type, so this write must not
  // be skipped as unchanged.
  EXPECT_GT(logBytes(), before);
  SqlitePreferences reopened(file(), log_);
  EXPECT_EQ(reopened.getString("number"), "7");
  EXPECT_EQ(reopened.getString("text"), "v");
}

// This store's own writes, on the loop or on a worker, spare the next
// reload their rows but never hide another connection's, made before them
// or after.
TEST_F(SqlitePreferencesTest, OwnWritesNeverHideAnotherConnectionsWrites) {
  ManualScheduler loop;
  SqlitePreferences mine(file(), log_);
  SqlitePreferences other(file(), log_);
  // Commits from this store's worker and waits for the answer, so that each step below happens
  // after the one before it and the order of the two stores' writes is fixed.
  auto commit = [&](std::vector<std::pair<std::string, std::string>> entries) {
    Future<bool> committed = mine.commitStrings(loop, std::move(entries), {});
    EXPECT_TRUE(loop.runUntil([&] { return committed.isDone(); }, 10s));
    EXPECT_TRUE(committed.get());
  };

  ASSERT_TRUE(mine.setString("mine", "1"));
  commit({{"big", std::string(1 << 20, 'x')}});
  ASSERT_TRUE(other.setString("theirs", "1"));
  ASSERT_TRUE(mine.setString("mine", "2"));
  commit({{"big", "y"}});
  ASSERT_TRUE(other.setString("after", "1"));
  // "theirs" was written between two of this store's own writes. A reload that took the file as
  // known up to its own last write would skip that row, and find only "after".
  mine.reload();
  EXPECT_EQ(mine.getString("theirs"), "1");
  EXPECT_EQ(mine.getString("after"), "1");

  ASSERT_TRUE(mine.setStrings({{"mine", "3"}, {"also", "1"}}));
  commit({{"big", "z"}});
  // The other connection now overwrites one key this store wrote last and removes the other, so
  // the reload has to prefer the file over the store's memory of its own writes: "theirs" replaces
  // "3" and "also" disappears.
  ASSERT_TRUE(other.setString("mine", "theirs"));
  ASSERT_TRUE(other.remove("also"));
  mine.reload();
  EXPECT_EQ(mine.getString("mine"), "theirs");
  EXPECT_FALSE(mine.containsKey("also"));
  EXPECT_EQ(mine.getString("big"), "z");
  other.reload();
  EXPECT_EQ(other.getString("big"), "z");
  EXPECT_TRUE(log_.lines().empty());
}

TEST_F(SqlitePreferencesTest, ValuesUnderAnUncachedPrefixAreReadFromTheFile) {
  const std::vector<std::string> rows{"row_"};
  // The 5s is how long a write waits for another connection's lock, and the list names the
  // prefixes whose values are left out of the copy in memory.
  SqlitePreferences writer(file(), log_, 5s, rows);
  ASSERT_TRUE(writer.setString("row_1", "first"));
  ASSERT_TRUE(writer.setStrings({{"row_2", "second"}, {"plain", "p"}}));
  EXPECT_EQ(writer.getString("row_1"), "first");
  // Reading from the file keeps the type rule too: the row exists, but as a text, so the integer
  // getter answers nothing.
  EXPECT_EQ(writer.getInt("row_1"), std::nullopt);
  EXPECT_EQ(writer.getString("row_2"), "second");
  // The rows are listed after the cached keys.
  EXPECT_EQ(writer.keys(), (std::vector<std::string>{"plain", "row_1", "row_2"}));

  SqlitePreferences reader(file(), log_, 5s, rows);
  EXPECT_EQ(reader.getString("row_2"), "second");
  EXPECT_TRUE(reader.containsKey("row_1"));
  EXPECT_FALSE(reader.containsKey("row_9"));
  EXPECT_EQ(reader.keys(), (std::vector<std::string>{"plain", "row_1", "row_2"}));
  EXPECT_EQ(reader.keysWithPrefix("row_"), (std::vector<std::string>{"row_1", "row_2"}));
  // "ro" is shorter than the uncached prefix and still has to find the rows under it, while "p"
  // finds only a cached key. A prefix search therefore covers both the copy in memory and the
  // file.
  EXPECT_EQ(reader.keysWithPrefix("ro"), (std::vector<std::string>{"row_1", "row_2"}));
  EXPECT_EQ(reader.keysWithPrefix("p"), (std::vector<std::string>{"plain"}));
  writer.setString("row_2", "changed");
  writer.remove("row_1");
  reader.reload();
  EXPECT_EQ(reader.getString("row_2"), "changed");
  EXPECT_FALSE(reader.containsKey("row_1"));
  EXPECT_EQ(reader.getString("row_1"), std::nullopt);
  EXPECT_TRUE(log_.lines().empty());
}

// Pages of two texts under "row_", gathered until the empty page.
std::vector<std::vector<std::string>> pagesUnderRow(const Preferences& prefs) {
  std::vector<std::vector<std::string>> pages;
  int64_t cursor = 0;
  for (;;) {
    // A cursor of 0 starts at the first row, and each page's next continues after its last one.
    // The loop stops at an empty page and not at a short one, so three texts take three reads:
    // two, one, none.
    const Preferences::TextPage page = prefs.stringsWithPrefix("row_", cursor, 2);
    if (page.entries.empty()) return pages;
    cursor = page.next;
    pages.emplace_back();
    for (const auto& [key, text] : page.entries) pages.back().push_back(key + "=" + text);
  }
}

// Stores three texts that belong under "row_" among keys that nearly do: one with the prefix in
// its middle, one too short, and one under the prefix that holds an integer. Reading the texts
// must give row_1=a2, row_3=c and row_4=d, with row_1 first although its text was written last.
void storeRowsAndOthers(Preferences& prefs) {
  prefs.setString("row_1", "a");
  prefs.setString("xrow_9", "not under the prefix");
  prefs.setInt("row_2", 5);  // not a text
  prefs.setString("row", "too short");
  prefs.setStrings({{"row_3", "c"}, {"row_4", "d"}});
  prefs.setString("row_1", "a2");  // keeps its place
}

TEST_F(SqlitePreferencesTest, TextsUnderAPrefixComeInPagesInStoreOrder) {
  // The integer row_2 takes up no room in a page: the first page still holds two texts, row_1 and
  // row_3. The same pages are expected from the store in memory and from the one on disk.
  const std::vector<std::vector<std::string>> expected{{"row_1=a2", "row_3=c"}, {"row_4=d"}};
  MemoryPreferences memory;
  storeRowsAndOthers(memory);
  EXPECT_EQ(pagesUnderRow(memory), expected);

  SqlitePreferences writer(file(), log_, 5s, {"row_"});
  storeRowsAndOthers(writer);
  EXPECT_EQ(pagesUnderRow(writer), expected);
  // Rows another connection stored since are found without a reload.
  SqlitePreferences reader(file(), log_, 5s, {"row_"});
  writer.setString("row_5", "e");
  // The fourth text fills the second page, which held only row_4 before. The reader was opened
  // before row_5 was written and has not reloaded, so the page must come from the file.
  EXPECT_EQ(pagesUnderRow(reader),
            (std::vector<std::vector<std::string>>{{"row_1=a2", "row_3=c"}, {"row_4=d", "row_5=e"}}));
  EXPECT_TRUE(log_.lines().empty());
}

// Every part run on a thread of its own, as a worker would, the texts
// gathered in part order.
std::vector<std::string> scanned(const std::vector<Preferences::TextScan>& scans) {
  std::vector<std::vector<std::string>> parts(scans.size());
  std::vector<bool> read(scans.size(), false);
  std::vector<std::thread> threads;
  for (size_t i = 0; i < scans.size(); ++i) {
    threads.emplace_back([&, i] {
      read[i] = scans[i]([&](std::string_view key, std::string_view text) {
        parts[i].push_back(std::string(key) + "=" + std::string(text));
      });
    });
  }
  for (auto& thread : threads) thread.join();
  std::vector<std::string> all;
  // Joined by part number and not by which thread ended first, so the result is in store order
  // only if the parts themselves follow each other in that order.
  for (size_t i = 0; i < parts.size(); ++i) {
    // A scan answers false when it could not read its part, which would otherwise look the same as
    // a part without texts.
    EXPECT_TRUE(read[i]) << "part " << i;
    all.insert(all.end(), parts[i].begin(), parts[i].end());
  }
  return all;
}

TEST_F(SqlitePreferencesTest, TextsAfterACursorAreScannedInPartsInStoreOrder) {
  SqlitePreferences prefs(file(), log_, 5s, {"row_"});
  storeRowsAndOthers(prefs);
  // Adds row_5 to row_11, so that eight texts lie after the cursor taken below: row_4 and these
  // seven.
  for (int i = 5; i < 12; ++i) prefs.setString("row_" + std::to_string(i), "t" + std::to_string(i));
  prefs.setString("row_3", "c2");  // keeps its place
  // The first two texts are row_1 and row_3, so this cursor stands just before row_4.
  const int64_t afterTwo = prefs.stringsWithPrefix("row_", 0, 2).next;
  std::vector<std::string> expected{"row_4=d"};
  for (int i = 5; i < 12; ++i) expected.push_back("row_" + std::to_string(i) + "=t" + std::to_string(i));
  // The part counts go from one scan for everything to 40 for only eight texts. Fewer scans than
  // asked for may come back but never none, and no split may lose, repeat or reorder a text.
  for (size_t parts : {1, 2, 3, 7, 40}) {
    const auto scans = prefs.textScans("row_", afterTwo, parts);
    EXPECT_GE(scans.size(), 1u);
    EXPECT_LE(scans.size(), parts);
    EXPECT_EQ(scanned(scans), expected) << parts << " parts";
  }
  EXPECT_EQ(scanned(prefs.textScans("row_", 0, 3)).front(), "row_1=a2");

  // A text stored after the scans were made is read by the last part, and
  // one past every row leaves an empty scan.
  const auto scans = prefs.textScans("row_", afterTwo, 3);
  // The scans already exist at this point, so the last of them must have no upper end fixed at the
  // newest row of that moment.
  prefs.setString("row_late", "l");
  expected.push_back("row_late=l");
  EXPECT_EQ(scanned(scans), expected);
  EXPECT_TRUE(scanned(prefs.textScans("row_", 1'000'000, 2)).empty());
  EXPECT_TRUE(log_.lines().empty());
}

// The keys of values that are no text, read on a thread of its own in store
// order, and none once the file is gone.
TEST_F(SqlitePreferencesTest, KeysOfOtherTypesAreScannedOffTheLoopAsTheStoreListsThem) {
  SqlitePreferences prefs(file(), log_, 5s, {"row_"});
  storeRowsAndOthers(prefs);
  prefs.setBool("flag", true);
  prefs.setStringList("list", {"a"});
  const std::optional<Preferences::KeyScan> scan = prefs.keysOfOtherTypesScan();
  ASSERT_TRUE(scan.has_value());
  prefs.setDouble("late", 1.5);  // stored after the scan was made
  std::optional<std::vector<std::string>> keys;
  // The temporary thread is joined in the same statement, so the keys are settled before they are
  // compared.
  std::thread([&] { keys = (*scan)(); }).join();
  // These are in the order of writing: the integer row_2 came first, although it lies under the
  // uncached prefix, and the texts are left out. "late" shows that the scan reads the file when it
  // runs and not when it is made.
  EXPECT_EQ(keys, (std::vector<std::string>{"row_2", "flag", "list", "late"}));
  EXPECT_FALSE(MemoryPreferences().keysOfOtherTypesScan().has_value()) << "a store held in memory lists them itself";

  // The store still has the file open, so the removal affects only a scan that opens it by name
  // when run. It must answer nothing, since an empty list would say that there are no such keys.
  std::filesystem::remove(file());
  std::thread([&] { keys = (*scan)(); }).join();
  EXPECT_EQ(keys, std::nullopt) << "not an empty list";
  EXPECT_TRUE(log_.lines().empty());
}

// A visitor may stop a scan by throwing; the scan's connection still closes
// (each open connection holds a descriptor of the file).
TEST_F(SqlitePreferencesTest, AScanStoppedByItsVisitorClosesItsConnection) {
  SqlitePreferences prefs(file(), log_, 5s, {"row_"});
  storeRowsAndOthers(prefs);
  const auto openFiles = [] {
    // Listing the folder takes a descriptor of its own, but it does so in both counts, so the
    // comparison still holds.
    return std::distance(std::filesystem::directory_iterator("/proc/self/fd"), std::filesystem::directory_iterator{});
  };
  scanned(prefs.textScans("row_", 0, 1));  // the store's own files are open from here on
  const auto before = openFiles();
  // Three rounds make a connection left open by each scan add up in the count instead of passing
  // as a single stray descriptor.
  for (int round = 0; round < 3; ++round) {
    const auto scans = prefs.textScans("row_", 0, 1);
    ASSERT_EQ(scans.size(), 1u);
    EXPECT_THROW(scans.front()([](std::string_view, std::string_view) { throw std::runtime_error("stop"); }),
                 std::runtime_error);
  }
  EXPECT_EQ(openFiles(), before);
}

TEST_F(SqlitePreferencesTest, SeveralTextsAreStoredTogetherOrNotAtAll) {
  // With a wait of 0ms a locked file refuses a write at once, where the five seconds used
  // elsewhere would make the test wait for them.
  SqlitePreferences prefs(file(), log_, 0ms);
  ASSERT_TRUE(prefs.setString("a", "old"));
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(file().c_str(), &other), SQLITE_OK);
  // BEGIN IMMEDIATE takes SQLite's one write lock without changing anything. Other connections can
  // still read in WAL mode, but their writes are refused until the ROLLBACK.
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  EXPECT_FALSE(prefs.setStrings({{"a", "new"}, {"b", "new"}}));
  sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(other);
  // These answers come from the copy in memory, so a refused write must not have put "new" there
  // ahead of the file.
  EXPECT_EQ(prefs.getString("a"), "old");
  EXPECT_FALSE(prefs.containsKey("b"));

  ASSERT_TRUE(prefs.setStrings({{"a", "new"}, {"b", "new"}}));
  SqlitePreferences reopened(file(), log_);
  EXPECT_EQ(reopened.getString("a"), "new");
  EXPECT_EQ(reopened.getString("b"), "new");
}

TEST_F(SqlitePreferencesTest, FileOfTheFormerLayoutIsBroughtUpToDate) {
  sqlite3* old = nullptr;
  ASSERT_EQ(sqlite3_open(file().c_str(), &old), SQLITE_OK);
  // This table lacks the stamp column that the layout in the next test has. Opening the file must
  // bring it up to date and keep the row.
  ASSERT_EQ(sqlite3_exec(old,
                         "CREATE TABLE preferences (seq INTEGER PRIMARY KEY, key TEXT NOT NULL UNIQUE,"
                         " type TEXT NOT NULL, value);"
                         "INSERT INTO preferences(key, type, value) VALUES('kept', 'string', 'v');",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(old);

  SqlitePreferences reader(file(), log_);
  // The second store finds the file already converted by the first, so opening has to cope with
  // either state.
  SqlitePreferences writer(file(), log_);
  EXPECT_EQ(reader.getString("kept"), "v");
  writer.setString("kept", "w");
  reader.reload();
  EXPECT_EQ(reader.getString("kept"), "w");
  EXPECT_TRUE(log_.lines().empty());
}

// A file whose triggers moved a clock row on every write: its stamps go on
// from that clock, and the triggers are replaced.
TEST_F(SqlitePreferencesTest, FileWhoseWritesMovedTheClockRowIsBroughtUpToDate) {
  sqlite3* old = nullptr;
  ASSERT_EQ(sqlite3_open(file().c_str(), &old), SQLITE_OK);
  // The clock starts at 40 and the old triggers raise it by one for each insert, so "kept" is
  // stamped 41 and "gone" 42. Setting a stamp does not fire the update trigger, which watches only
  // type and value. Stamps given from now on have to be above 42, or a reader that has seen 42
  // would take new rows for old ones.
  ASSERT_EQ(
      sqlite3_exec(old,
                   "CREATE TABLE preferences (seq INTEGER PRIMARY KEY, key TEXT NOT NULL UNIQUE,"
                   " type TEXT NOT NULL, value, stamp INTEGER NOT NULL DEFAULT 0);"
                   "CREATE TABLE preference_clock (id INTEGER PRIMARY KEY CHECK (id = 0), value INTEGER NOT NULL);"
                   "INSERT INTO preference_clock VALUES (0, 40);"
                   "CREATE INDEX preferences_by_stamp ON preferences(stamp);"
                   "CREATE TRIGGER preferences_stamp_insert AFTER INSERT ON preferences BEGIN"
                   " UPDATE preference_clock SET value = value + 1;"
                   " UPDATE preferences SET stamp = (SELECT value FROM preference_clock) WHERE seq = new.seq;"
                   " END;"
                   "CREATE TRIGGER preferences_stamp_update AFTER UPDATE OF type, value ON preferences BEGIN"
                   " UPDATE preference_clock SET value = value + 1;"
                   " UPDATE preferences SET stamp = (SELECT value FROM preference_clock) WHERE seq = new.seq;"
                   " END;"
                   "INSERT INTO preferences(key, type, value) VALUES('kept', 'string', 'v');"
                   "INSERT INTO preferences(key, type, value) VALUES('gone', 'string', 'v');",
                   nullptr, nullptr, nullptr),
      SQLITE_OK);
  sqlite3_close(old);

  SqlitePreferences reader(file(), log_);
  SqlitePreferences writer(file(), log_);
  EXPECT_EQ(reader.keys(), (std::vector<std::string>{"kept", "gone"}));
  // This removes the row with the highest stamp, 42, and the next line adds another, so the count
  // stays at two. The reader finds "added" only if its stamp goes on from the old clock instead of
  // starting again below it.
  ASSERT_TRUE(writer.remove("gone"));
  ASSERT_TRUE(writer.setString("added", "w"));
  reader.reload();
  EXPECT_EQ(reader.keys(), (std::vector<std::string>{"kept", "added"}));
  ASSERT_EQ(sqlite3_open(file().c_str(), &old), SQLITE_OK);
  sqlite3_stmt* stmt = nullptr;
  // The schema is read through a raw connection, because the store's own calls would not show a
  // trigger left behind.
  ASSERT_EQ(sqlite3_prepare_v2(old,
                               "SELECT count(*) FROM sqlite_master WHERE name IN"
                               " ('preferences_stamp_insert', 'preferences_stamp_update')",
                               -1, &stmt, nullptr),
            SQLITE_OK);
  ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
  EXPECT_EQ(sqlite3_column_int(stmt, 0), 0) << "the former triggers are gone";
  sqlite3_finalize(stmt);
  sqlite3_close(old);
  EXPECT_TRUE(log_.lines().empty());
}

TEST_F(SqlitePreferencesTest, WriteRefusedByALockAnswersFalseAndChangesNothing) {
  SqlitePreferences prefs(file(), log_, 0ms);
  ASSERT_TRUE(prefs.setString("kept", "old"));

  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(file().c_str(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  EXPECT_FALSE(prefs.setString("kept", "new"));
  EXPECT_FALSE(prefs.setInt("added", 1));
  EXPECT_FALSE(prefs.remove("kept"));
  // The store holds what it held before the three refused writes, in values and in keys; the
  // reload further down asks the same of the file once the lock is gone.
  EXPECT_EQ(prefs.getString("kept"), "old");
  EXPECT_EQ(prefs.keys(), std::vector<std::string>{"kept"});
  EXPECT_TRUE(log_.contains("failed"));
  sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(other);

  prefs.reload();
  EXPECT_EQ(prefs.getString("kept"), "old");
  EXPECT_FALSE(prefs.containsKey("added"));
  EXPECT_TRUE(prefs.setString("kept", "new"));
}

// A staged value is read at once and reaches the file with the next write
// of any kind, in its transaction, or when the store closes.
TEST_F(SqlitePreferencesTest, AStagedValueGoesToTheFileWithTheNextWrite) {
  // One way of writing, with its name for the trace. Each run answers whether its write succeeded,
  // and the same checks on the staged values follow whichever way it was.
  struct Case {
    const char* write;
    std::function<bool(SqlitePreferences&, ManualScheduler&)> run;
  };
  auto onWorker = [](SqlitePreferences& prefs, ManualScheduler& loop) {
    Future<bool> done = prefs.commitStrings(loop, {{"text", "w"}}, {});
    // The future is asked for its result only after the loop has seen it done; on a timeout the
    // left side is false and get is not called.
    return loop.runUntil([&] { return done.isDone(); }, 10s) && done.get();
  };
  const std::vector<Case> cases = {
      {"setString", [](SqlitePreferences& p, ManualScheduler&) { return p.setString("text", "s"); }},
      {"setStrings",
       [](SqlitePreferences& p, ManualScheduler&) {
         return p.setStrings({{"text", "s"}});
       }},
      {"setInt", [](SqlitePreferences& p, ManualScheduler&) { return p.setInt("other", 1); }},
      {"remove", [](SqlitePreferences& p, ManualScheduler&) { return p.remove("gone"); }},
      {"commitStrings", onWorker},
      {"commitStaged", [](SqlitePreferences& p, ManualScheduler&) { return p.commitStaged(); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.write);
    // Each case starts with an empty folder, or the staged values stored by the case before would
    // already be in the file and hide a write that left them out.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    ManualScheduler loop;
    SqlitePreferences prefs(file(), log_, 5s, {"row_"});
    ASSERT_TRUE(prefs.setString("gone", "x"));
    // This store is opened without the uncached prefix, so it keeps row_1 in its copy as well and
    // sees both staged values only after a reload.
    SqlitePreferences other(file(), log_);

    // One staged value lies among the cached keys and the next under the uncached prefix. Both
    // must be readable at once, so a read under the prefix has to look at what waits before it
    // looks in the file.
    ASSERT_TRUE(prefs.stage("seq", int64_t{7}));
    ASSERT_TRUE(prefs.stage("row_1", std::string("r")));
    EXPECT_EQ(prefs.getInt("seq"), 7);
    EXPECT_EQ(prefs.getString("row_1"), "r");
    EXPECT_TRUE(prefs.hasStaged());
    // A write by the other store gives the reload below something new to take in, so that it
    // cannot pass by finding the file unchanged.
    ASSERT_TRUE(other.setString("elsewhere", "e"));
    prefs.reload();
    EXPECT_EQ(prefs.getInt("seq"), 7) << "a reload keeps what waits";
    other.reload();
    EXPECT_FALSE(other.containsKey("seq")) << "nothing in the file before a write";

    ASSERT_TRUE(c.run(prefs, loop));
    EXPECT_FALSE(prefs.hasStaged());
    other.reload();
    EXPECT_EQ(other.getInt("seq"), 7);
    EXPECT_EQ(other.getString("row_1"), "r");
  }
  {
    SqlitePreferences prefs(file(), log_);
    // The last case left 7 under this key in the file, so reading 8 afterwards can come only from
    // the close at the end of this scope.
    ASSERT_TRUE(prefs.stage("seq", int64_t{8}));
  }
  EXPECT_EQ(SqlitePreferences(file(), log_).getInt("seq"), 8) << "stored at close";
}

// A write the file refuses leaves what waits waiting, and stores neither:
// nothing written after a staged value is ever durable without it.
TEST_F(SqlitePreferencesTest, AStagedValueAndARefusedWriteStayOutTogether) {
  ManualScheduler loop;
  SqlitePreferences prefs(file(), log_, 0ms);
  ASSERT_TRUE(prefs.stage("seq", int64_t{3}));
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(file().c_str(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  // This write would have taken the staged value with it in one transaction, so its refusal must
  // leave "seq" waiting. The commit on a worker and commitStaged are refused in turn by the same
  // lock.
  EXPECT_FALSE(prefs.setString("sale", "s"));
  Future<bool> refused = prefs.commitStrings(loop, {{"sale", "s"}}, {});
  ASSERT_TRUE(loop.runUntil([&] { return refused.isDone(); }, 10s));
  EXPECT_FALSE(refused.get());
  EXPECT_FALSE(prefs.commitStaged());
  sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(other);
  // The three refusals have neither dropped the staged value nor let it into the file: it still
  // reads as 3 here, while the fresh reader below finds neither key.
  EXPECT_TRUE(prefs.hasStaged());
  EXPECT_EQ(prefs.getInt("seq"), 3);
  {
    SqlitePreferences reader(file(), log_);
    EXPECT_FALSE(reader.containsKey("seq"));
    EXPECT_FALSE(reader.containsKey("sale"));
  }
  // The first write after the lock is gone stores "sale" and takes the waiting "seq" along,
  // without it being staged again.
  ASSERT_TRUE(prefs.setString("sale", "s"));
  SqlitePreferences reader(file(), log_);
  EXPECT_EQ(reader.getInt("seq"), 3);
  EXPECT_EQ(reader.getString("sale"), "s");
}

// A text staged over the text it replaces is stored by the next write, on
// the loop or on a worker, only while the file still holds that text:
// another connection's change or removal meanwhile stays, whether a reload
// found it first or not.
TEST_F(SqlitePreferencesTest, ATextStagedOverAnotherIsStoredOnlyWhileTheFileHoldsIt) {
  // What another connection does while the text waits, whether this store reloads before its next
  // write, whether that write runs on a worker, and the text the file must hold at the end. No
  // text means that the row was removed and has to stay removed.
  struct Case {
    const char* name;
    std::function<void(SqlitePreferences& other)> meanwhile;
    bool reloadFirst;
    bool onWorker;
    std::optional<std::string> stored;
  };
  const std::vector<Case> cases = {
      {"nothing else", [](SqlitePreferences&) {}, false, false, "marked"},
      {"nothing else, on a worker", [](SqlitePreferences&) {}, false, true, "marked"},
      {"changed", [](SqlitePreferences& other) { other.setString("row_1", "voided"); }, false, false, "voided"},
      {"changed, on a worker", [](SqlitePreferences& other) { other.setString("row_1", "voided"); }, false, true,
       "voided"},
      {"changed and reloaded", [](SqlitePreferences& other) { other.setString("row_1", "voided"); }, true, false,
       "voided"},
      {"removed", [](SqlitePreferences& other) { other.remove("row_1"); }, false, false, std::nullopt},
      {"removed and reloaded", [](SqlitePreferences& other) { other.remove("row_1"); }, true, true, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    ManualScheduler loop;
    SqlitePreferences prefs(file(), log_, 5s, {"row_"});
    ASSERT_TRUE(prefs.setString("row_1", "sold"));
    // The file holds "sold" while "printed" only waits. When "marked" is then staged over
    // "printed", the condition for storing it must still be "sold": the file never held "printed",
    // so comparing with that would drop "marked" even when nobody else wrote.
    ASSERT_TRUE(prefs.stageOver("row_1", "printed", "sold"));
    // Staged again over what it reads: still over the file's text.
    ASSERT_TRUE(prefs.stageOver("row_1", "marked", "printed"));
    EXPECT_EQ(prefs.getString("row_1"), "marked");
    SqlitePreferences other(file(), log_);
    c.meanwhile(other);
    // After a reload the waiting text already gives way in memory, so the read shows "voided", or
    // nothing for a removed row, before any write has settled the matter in the file.
    if (c.reloadFirst) {
      prefs.reload();
      EXPECT_EQ(prefs.getString("row_1"), c.stored) << "the other's text is read again";
    }
    if (c.onWorker) {
      Future<bool> done = prefs.commitStrings(loop, {{"sale", "s"}}, {});
      ASSERT_TRUE(loop.runUntil([&] { return done.isDone(); }, 10s));
      ASSERT_TRUE(done.get());
    } else {
      // An unrelated write carries the staged text. It must succeed even where that text is
      // dropped because the file changed, as "sale" is expected in every case.
      ASSERT_TRUE(prefs.setString("sale", "s"));
    }
    // Nothing waits any more, whether the text was stored or given up, so a dropped text is not
    // tried again with a later write.
    EXPECT_FALSE(prefs.hasStaged());
    other.reload();
    EXPECT_EQ(other.getString("row_1"), c.stored);
    EXPECT_EQ(other.getString("sale"), "s");
  }
}

// A commit on a worker that waited for the file's lock stores what waits as
// it is once it holds the lock: a write on the loop that went first with a
// newer value is not undone by the older one the commit was asked with.
TEST_F(SqlitePreferencesTest, ACommitOnAWorkerThatWaitedStoresNoOlderStagedValue) {
  ManualScheduler loop;
  SqlitePreferences prefs(file(), log_, 5s);
  ASSERT_TRUE(prefs.stage("seq", int64_t{1}));
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(file().c_str(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  // Asked for while "seq" waits as 1 and the other connection holds the lock, so the worker starts
  // waiting with the older value still current.
  Future<bool> waited = prefs.commitStrings(loop, {{"late", "l"}}, {});
  // Long enough for the worker to sleep between its tries for the lock.
  std::this_thread::sleep_for(300ms);
  // Staging touches only memory and needs no lock, so it succeeds while the file is still held.
  ASSERT_TRUE(prefs.stage("seq", int64_t{2}));
  sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(other);
  // Either write may get the lock first. If this one does, it stores 2 and the worker must not put
  // 1 back; if the worker does, it has to take the 2 that waits by then. Both orders end with
  // "seq" at 2.
  ASSERT_TRUE(prefs.setString("sale", "s"));
  ASSERT_TRUE(loop.runUntil([&] { return waited.isDone(); }, 10s));
  EXPECT_TRUE(waited.get());
  EXPECT_FALSE(prefs.hasStaged());
  SqlitePreferences reader(file(), log_);
  EXPECT_EQ(reader.getInt("seq"), 2);
  EXPECT_EQ(reader.getString("late"), "l");
  EXPECT_EQ(reader.getString("sale"), "s");
}

// The commit runs on a worker and answers through the loop, once durable:
// another connection reads it then and this store's copy knows it. A
// commit the file refuses changes nothing.
TEST_F(SqlitePreferencesTest, CommitOnAWorkerAnswersOnceDurableOrChangesNothing) {
  ManualScheduler loop;
  SqlitePreferences prefs(file(), log_, 0ms, {"row_"});
  ASSERT_TRUE(prefs.setStrings({{"gone", "x"}, {"kept", "old"}}));

  Future<bool> committed = prefs.commitStrings(loop, {{"kept", "new"}, {"row_1", "r"}}, {"gone"});
  // The loop has not run yet, so the answer is still out even if the worker has already finished.
  EXPECT_FALSE(committed.isDone());
  ASSERT_TRUE(loop.runUntil([&] { return committed.isDone(); }, 10s));
  EXPECT_TRUE(committed.get());
  EXPECT_EQ(prefs.getString("kept"), "new");
  EXPECT_EQ(prefs.getString("row_1"), "r");
  EXPECT_FALSE(prefs.containsKey("gone"));
  {
    // A store opened just now has no earlier copy, so what it reads is what the commit put in the
    // file.
    SqlitePreferences other(file(), log_);
    EXPECT_EQ(other.getString("kept"), "new");
    EXPECT_EQ(other.getString("row_1"), "r");
    EXPECT_FALSE(other.containsKey("gone"));
  }

  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(file().c_str(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  // The refused commit both sets a key and removes one. After the reload "kept" is still "new" and
  // "row_1" is still there, so neither half was applied.
  Future<bool> refused = prefs.commitStrings(loop, {{"kept", "newer"}}, {"row_1"});
  ASSERT_TRUE(loop.runUntil([&] { return refused.isDone(); }, 10s));
  EXPECT_FALSE(refused.get());
  sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(other);
  EXPECT_TRUE(log_.contains("failed"));
  prefs.reload();
  EXPECT_EQ(prefs.getString("kept"), "new");
  EXPECT_EQ(prefs.getString("row_1"), "r");
}

// Typed values commit on the worker too, and each reads back, from this
// store and from a reopened one, with its own type only.
TEST_F(SqlitePreferencesTest, ValuesCommittedOnAWorkerKeepTheirTypes) {
  ManualScheduler loop;
  SqlitePreferences prefs(file(), log_, 0ms);
  ASSERT_TRUE(prefs.setString("gone", "x"));
  // "version" starts as a text, so the commit has to replace its type along with its value;
  // afterwards the text getter must answer nothing for it.
  ASSERT_TRUE(prefs.setString("version", "old text"));

  Future<bool> committed = prefs.commitValues(loop,
                                              {{"version", int64_t{3}},
                                               {"flag", true},
                                               {"rate", 0.25},
                                               {"name", std::string("ร้าน")},
                                               {"tags", std::vector<std::string>{"a", "ข"}}},
                                              {"gone"});
  EXPECT_FALSE(committed.isDone());
  ASSERT_TRUE(loop.runUntil([&] { return committed.isDone(); }, 10s));
  EXPECT_TRUE(committed.get());
  // The same checks serve the store that made the commit and one opened from the file, since the
  // first answers from its copy and the second from what was written.
  auto expectTyped = [](const Preferences& p) {
    EXPECT_EQ(p.getInt("version"), 3);
    EXPECT_EQ(p.getString("version"), std::nullopt);
    EXPECT_EQ(p.getBool("flag"), true);
    EXPECT_EQ(p.getDouble("rate"), 0.25);
    EXPECT_EQ(p.getString("name"), "ร้าน");
    EXPECT_EQ(p.getStringList("tags"), (std::vector<std::string>{"a", "ข"}));
    EXPECT_FALSE(p.containsKey("gone"));
  };
  expectTyped(prefs);
  {
    SqlitePreferences reopened(file(), log_);
    expectTyped(reopened);
  }

  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(file().c_str(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  Future<bool> refused = prefs.commitValues(loop, {{"version", int64_t{4}}}, {"flag"});
  ASSERT_TRUE(loop.runUntil([&] { return refused.isDone(); }, 10s));
  EXPECT_FALSE(refused.get());
  sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(other);
  prefs.reload();
  EXPECT_EQ(prefs.getInt("version"), 3);
  EXPECT_EQ(prefs.getBool("flag"), true);
}

// A write of thousands of pages leaves its log to a worker, which moves it
// into the file: through the loop's connection and the commit's alike.
TEST_F(SqlitePreferencesTest, ALargeWritesLogIsMovedIntoTheFileAfterwards) {
  // 1500 rows of 3000 bytes make 4,500,000 bytes of text. The main file can reach that size only
  // when the rows have been moved into it from the log.
  constexpr size_t kRows = 1500;
  const std::string text(3000, 'x');
  const std::vector<std::string> ways = {"written on the loop", "committed on a worker"};
  for (const std::string& way : ways) {
    SCOPED_TRACE(way);
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    ManualScheduler loop;
    SqlitePreferences prefs(file(), log_, 5s, {"row_"});
    std::vector<std::pair<std::string, std::string>> rows;
    for (size_t i = 0; i < kRows; ++i) rows.emplace_back("row_" + std::to_string(i), text);
    if (way == ways.front()) {
      ASSERT_TRUE(prefs.setStrings(rows));
    } else {
      Future<bool> committed = prefs.commitStrings(loop, std::move(rows), {});
      ASSERT_TRUE(loop.runUntil([&] { return committed.isDone(); }, 10s));
      ASSERT_TRUE(committed.get());
    }
    // The write answers before its log is moved, so the size is polled for up to 20 seconds. The
    // store stays open meanwhile, which rules out the close as what moved the log.
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    auto inFile = [&] { return fs::file_size(file()) >= kRows * text.size(); };
    while (!inFile() && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(10ms);
    EXPECT_TRUE(inFile());
    // The last row is read once the log has been moved, to show that the text is still found by
    // the open store.
    EXPECT_EQ(prefs.getString("row_" + std::to_string(kRows - 1)), text);
  }
}

TEST_F(SqlitePreferencesTest, FileThatCannotBeOpenedAnswersFalse) {
  // SQLite creates a missing file but not a missing folder, so this open fails.
  SqlitePreferences prefs((dir_ / "missing" / "prefs.sqlite").string(), log_);
  EXPECT_FALSE(prefs.isOpen());
  EXPECT_FALSE(prefs.setString("a", "1"));
  EXPECT_FALSE(prefs.containsKey("a"));
  // A reload of a store that never opened must simply return and leave it empty.
  prefs.reload();
  EXPECT_TRUE(prefs.keys().empty());
  EXPECT_TRUE(log_.contains("open failed"));
}

TEST_F(SqlitePreferencesTest, KeepsValuesOfSeveralMegabytes) {
  std::string big;
  big.reserve(6 << 20);
  // Builds at least 6,291,456 bytes out of numbered pieces in multi-byte text, so a lost, repeated
  // or cut stretch would make the comparison fail even if the length were right.
  for (int i = 0; big.size() < (6u << 20); ++i) big += "สินค้า#" + std::to_string(i) + ";";
  {
    SqlitePreferences prefs(file(), log_);
    ASSERT_TRUE(prefs.setString("catalogue", big));
  }
  SqlitePreferences reopened(file(), log_);
  EXPECT_EQ(reopened.getString("catalogue"), big);
}

TEST_F(SqlitePreferencesTest, NotANumberSurvives) {
  {
    SqlitePreferences prefs(file(), log_);
    // SQLite turns a NaN bound as a real number into NULL, so the store needs another form for it
    // to come back as a value at all.
    prefs.setDouble("nan", std::nan(""));
    prefs.setDouble("inf", -INFINITY);
  }
  SqlitePreferences reopened(file(), log_);
  ASSERT_TRUE(reopened.getDouble("nan").has_value());
  // NaN is not equal even to itself, so it is tested with isnan and not compared.
  EXPECT_TRUE(std::isnan(*reopened.getDouble("nan")));
  EXPECT_EQ(reopened.getDouble("inf"), -INFINITY);
}

// A shop's worth of values, all in the main file once the store is closed.
void fillShopFile(const std::string& file, Logger& log) {
  // The store lives only inside this function, and its close at the end is what brings the rows
  // into the main file. The 300 rows of 2000 bytes come to 600,000 bytes, spread over many pages.
  SqlitePreferences prefs(file, log);
  ASSERT_TRUE(prefs.isOpen());
  std::vector<std::pair<std::string, std::string>> rows;
  for (int i = 0; i < 300; ++i) {
    rows.emplace_back("row_" + std::to_string(i), std::string(2000, static_cast<char>('a' + i % 26)));
  }
  ASSERT_TRUE(prefs.setStrings(rows));
}

// A file that is damaged, may not be written or has no room is closed at
// open as it was found, with the reason kept: nothing, not even a failed
// write, goes into it, and the store answers every write false.
TEST_F(SqlitePreferencesTest, AFileThatCannotBeUsedIsRefusedAtOpenAndLeftAsItWas) {
  // Takes the faults away however the test ends, including by a failed ASSERT that returns early,
  // so that they do not reach the tests after it.
  testing::HealSqliteFilesOnExit heal;
  auto& faults = testing::SqliteFileFaults::installed();
  std::vector<testing::UnusableSqliteStart> starts = testing::unusableSqliteStarts(faults);
  // Adds a disk that fails every write to the shared list of unusable starts. The true marks a
  // file that must exist beforehand, and the last entry is the problem the store has to report.
  starts.push_back({"failing disk", true, [&](const std::string& f) { faults.failEveryWrite(f, SQLITE_IOERR_WRITE); },
                    StoreOpenProblem::unavailable});
  for (const auto& start : starts) {
    SCOPED_TRACE(start.name);
    const std::string path = (dir_ / (std::string(start.name) + ".sqlite")).string();
    if (start.existing) fillShopFile(path, log_);
    start.spoil(path);
    // Read after the spoiling, so the comparison below is with the file as the store met it and
    // not as it was when whole.
    const std::string before = testing::fileBytes(path);

    SqlitePreferences prefs(path, log_);
    EXPECT_FALSE(prefs.isOpen());
    ASSERT_TRUE(prefs.openFailure().has_value());
    EXPECT_EQ(prefs.openFailure()->problem, start.problem) << prefs.openFailure()->detail;
    EXPECT_EQ(prefs.openFailure()->file, path);
    // On a store refused at open both a write and a removal answer false, and the bytes compared
    // next show that neither reached the file.
    EXPECT_FALSE(prefs.setString("row_0", "written over"));
    EXPECT_FALSE(prefs.remove("row_1"));
    EXPECT_TRUE(testing::fileBytes(path) == before);
    faults.heal();
  }
  // "not an error" is SQLite's text for a result of success. Finding it in the log would mean that
  // the reason was asked for after the real error had been lost.
  EXPECT_FALSE(log_.contains("not an error"));
}

TEST_F(SqlitePreferencesTest, AWholeFileOpensWithNoFailure) {
  fillShopFile(file(), log_);
  SqlitePreferences prefs(file(), log_);
  EXPECT_TRUE(prefs.isOpen());
  EXPECT_FALSE(prefs.openFailure().has_value());
  // 299 % 26 is 13, so the last row consists of the letter n.
  EXPECT_EQ(prefs.getString("row_299"), std::string(2000, static_cast<char>('a' + 299 % 26)));
}

// A reload the disk refuses says the disk's own error.
TEST_F(SqlitePreferencesTest, AFailedReloadLogsTheRealError) {
  testing::HealSqliteFilesOnExit heal;
  auto& faults = testing::SqliteFileFaults::installed();
  SqlitePreferences reader(file(), log_);
  SqlitePreferences writer(file(), log_);
  ASSERT_TRUE(writer.setString("a", "1"));
  // The fault is set after both stores are open and the row is written, so the reload is the first
  // to meet it.
  faults.failEveryRead(file(), SQLITE_IOERR_READ);
  reader.reload();
  faults.heal();
  EXPECT_TRUE(log_.contains("Preferences reload failed")) << ::testing::PrintToString(log_.lines());
  EXPECT_TRUE(log_.contains("disk I/O error")) << ::testing::PrintToString(log_.lines());
  EXPECT_FALSE(log_.contains("not an error"));
  // The failed reload must not have counted the writer's row as seen: with the disk healed, the
  // same store finds it on the next try.
  reader.reload();
  EXPECT_EQ(reader.getString("a"), "1");
}

// The shop's values are its own: the file and the files SQLite keeps
// beside it may be read by their owner alone.
TEST_F(SqlitePreferencesTest, TheFileAndItsLogAreTheOwnersAlone) {
  // With this mask a file created in the usual way would be readable by everyone, 0644, so the
  // 0600 checked below has to come from the store. The mask belongs to the whole process and is
  // put back right after the open.
  const mode_t previous = ::umask(022);
  SqlitePreferences prefs(file(), log_);
  ::umask(previous);
  // The write makes sure that the log and its shared memory file exist. They are checked while the
  // store is open, as the last connection to close normally removes both.
  ASSERT_TRUE(prefs.setString("a", "1"));
  for (const std::string name : {"prefs.sqlite", "prefs.sqlite-wal", "prefs.sqlite-shm"}) {
    SCOPED_TRACE(name);
    struct stat info {};
    ASSERT_EQ(::stat((dir_ / name).c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
  }
}

}  // namespace
}  // namespace tamberlo
