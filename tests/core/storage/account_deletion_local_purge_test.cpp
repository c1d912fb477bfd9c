#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "core/storage/account_deletion_exception.hpp"
#include "core/storage/account_deletion_local_cleanup.hpp"
#include "core/storage/deletion_guarded_strings.hpp"
#include "platform/async/manual_scheduler.hpp"
#include "platform/storage/memory_preferences.hpp"
#include "tests/support/crash_child.hpp"
#include "tests/support/fence_world.hpp"
#include "tests/support/sqlite_file_faults.hpp"
#include "tests/support/temp_folder.hpp"
#include "tests/support/two_shop_purge_world.hpp"

namespace tamberlo {
namespace {

using testing::kKeptShop;
using testing::kPurgedShop;
using testing::PreferenceTexts;

constexpr int kPurgeTestRows = 40;

template <class T>
std::string purgeFailureOf(const Future<T>& future) {
  if (!future.isDone()) return "not done";
  if (!future.hasError()) return "no failure";
  try {
    future.get();
  } catch (const AccountDeletionException& e) {
    return e.code();
  } catch (const std::exception& e) {
    return e.what();
  }
  return "unknown";
}

AccountDeletionLocalCleanup::ScopeStep noStep() {
  return [](const std::set<std::string>&) { return Future<void>::done(); };
}

// A purge of shop A over a preferences file in `folder`.
struct PurgeWorld {
  explicit PurgeWorld(const std::filesystem::path& folder, AccountDeletionLocalCleanup::ScopeStep afterFence = noStep(),
                      AccountDeletionLocalCleanup::ScopeStep afterApply = noStep())
      : fences(folder),
        prefs(testing::openPurgePreferences(folder, logger)),
        cleanup(fences.fence, *prefs, loop, std::move(afterFence), std::move(afterApply)) {}

  Future<void> purgeShopA() {
    Future<void> done = cleanup.purge("owner-uid", {kPurgedShop});
    loop.runUntil([&] { return done.isDone(); });
    return done;
  }

  MemoryLogger logger;
  ManualScheduler loop;
  testing::FenceWorld fences;
  std::unique_ptr<SqlitePreferences> prefs;
  AccountDeletionLocalCleanup cleanup;
};

void expectLaterWritesForTheShopStrippedOrRefused(PurgeWorld& world) {
  const std::string aRow = testing::purgeRow(kPurgedShop, "late");
  const std::string bRow = testing::purgeRow(kKeptShop, "late");
  auto stripped = deletionGuardedSetString(world.fences.fence, *world.prefs, std::string(pref_keys::kShopAuth),
                                           "[" + aRow + "," + bRow + "]");
  world.loop.runUntilIdle();
  EXPECT_EQ(purgeFailureOf(stripped), "no failure");
  EXPECT_EQ(world.prefs->getString(pref_keys::kShopAuth), "[" + bRow + "]");
  auto refused = deletionGuardedSetString(world.fences.fence, *world.prefs,
                                          "tamberlo_support_v1_" + std::string(kPurgedShop), "[]");
  world.loop.runUntilIdle();
  EXPECT_EQ(purgeFailureOf(refused), "store_deleted");
}

TEST(AccountDeletionLocalPurge, RemovesTheShopAndLeavesEverythingElseByteForByte) {
  TempFolder temp;
  const auto seed = testing::twoShopPurgeSeed(kPurgeTestRows);
  std::vector<std::string> stepsSeen;
  auto record = [&](const char* name) {
    return [&stepsSeen, name](const std::set<std::string>& scope) {
      stepsSeen.push_back(std::string(name) + ":" + *scope.begin());
      return Future<void>::done();
    };
  };
  PurgeWorld world(temp.path(), record("fenced"), record("applied"));
  ASSERT_TRUE(testing::seedPurgePreferences(*world.prefs, seed));
  EXPECT_EQ(purgeFailureOf(world.purgeShopA()), "no failure");
  EXPECT_EQ(testing::storedTexts(temp.path()), testing::textsAfter(seed));
  EXPECT_EQ(stepsSeen, (std::vector<std::string>{"fenced:0812223333", "applied:0812223333"}));
  // A second run finds nothing more.
  EXPECT_EQ(purgeFailureOf(world.purgeShopA()), "no failure");
  EXPECT_EQ(testing::storedTexts(temp.path()), testing::textsAfter(seed));
  expectLaterWritesForTheShopStrippedOrRefused(world);
}

TEST(AccountDeletionLocalPurge, RefusesABadScopeBeforeFencingAnything) {
  TempFolder temp;
  PurgeWorld world(temp.path());
  ASSERT_TRUE(world.prefs->setString(pref_keys::kShopAuth, testing::purgeRow(kPurgedShop, "x")));
  for (const auto& [actor, shop] : {std::pair{"owner-uid", "081222333"}, std::pair{"", kPurgedShop}}) {
    Future<void> done = world.cleanup.purge(actor, {kPurgedShop, shop});
    world.loop.runUntilIdle();
    EXPECT_EQ(purgeFailureOf(done), "invalid_local_cleanup_scope");
  }
  EXPECT_FALSE(world.fences.fence.fencedStores().get().contains(kPurgedShop));
}

// Writes of the other shop's stores made while the purge reads and plans
// wait for its commit, so its rewrite of a shared list loses none of them.
TEST(AccountDeletionLocalPurge, KeepsWhatTheOtherShopWritesDuringThePurge) {
  TempFolder temp;
  const auto seed = testing::twoShopPurgeSeed(kPurgeTestRows);
  const std::string bRow = testing::purgeRow(kKeptShop, "y");
  const std::string newRow = testing::purgeRow(kKeptShop, "during");
  const std::string aRow = testing::purgeRow(kPurgedShop, "x");
  std::optional<Future<bool>> written;
  std::function<void()> writeDuring;
  PurgeWorld world(temp.path(), [&](const std::set<std::string>&) {
    // Posted, so it is issued once the purge has taken its turn of the chain.
    world.loop.post(writeDuring);
    return Future<void>::done();
  });
  writeDuring = [&] {
    written = deletionGuardedSetString(world.fences.fence, *world.prefs, std::string(pref_keys::kShopAuth),
                                       "[" + aRow + "," + bRow + "," + newRow + "]");
  };
  ASSERT_TRUE(testing::seedPurgePreferences(*world.prefs, seed));
  EXPECT_EQ(purgeFailureOf(world.purgeShopA()), "no failure");
  world.loop.runUntil([&] { return written && written->isDone(); });
  ASSERT_TRUE(written);
  EXPECT_EQ(purgeFailureOf(*written), "no failure");
  EXPECT_EQ(testing::storedTexts(temp.path())[std::string(pref_keys::kShopAuth)], "[" + bRow + "," + newRow + "]");
}

// A store that refuses the commit leaves everything as it was; a second run
// completes.
TEST(AccountDeletionLocalPurge, RefusedCommitChangesNothingAndCanBeRunAgain) {
  TempFolder temp;
  testing::FenceWorld fences(temp.path());
  ManualScheduler loop;
  MemoryPreferences prefs;
  const auto seed = testing::twoShopPurgeSeed(3);
  ASSERT_TRUE(testing::seedPurgePreferences(prefs, seed));
  AccountDeletionLocalCleanup cleanup(fences.fence, prefs, loop, noStep(), noStep());
  prefs.failWrites(true);
  Future<void> refused = cleanup.purge("local-device:0812223333", {kPurgedShop});
  loop.runUntil([&] { return refused.isDone(); });
  EXPECT_EQ(purgeFailureOf(refused), "local_cleanup_not_complete");
  prefs.failWrites(false);
  PreferenceTexts stored;
  for (const std::string& key : prefs.keys()) stored[key] = *prefs.getString(key);
  EXPECT_EQ(stored, testing::textsBefore(seed));
  Future<void> again = cleanup.purge("local-device:0812223333", {kPurgedShop});
  loop.runUntil([&] { return again.isDone(); });
  EXPECT_EQ(purgeFailureOf(again), "no failure");
  stored.clear();
  for (const std::string& key : prefs.keys()) stored[key] = *prefs.getString(key);
  EXPECT_EQ(stored, testing::textsAfter(seed));
}

TEST(AccountDeletionLocalPurge, UnreadableSharedValueStopsBeforeAnythingIsRemoved) {
  const std::function<bool(Preferences&)> breaks[] = {
      [](Preferences& p) { return p.setInt(pref_keys::kStaffPending, 3); },
      // A row of the other shop is judged too, though it names no purged shop.
      [](Preferences& p) { return p.setString(std::string(pref_keys::kSaleRowPrefix) + kKeptShop + "_x", "{"); },
      // A row of a single-record family stored as another type has no owner to read.
      [](Preferences& p) { return p.setInt(std::string(pref_keys::kStockLevelRowPrefix) + kPurgedShop + "_p1", 3); },
      [](Preferences& p) { return p.setBool(std::string(pref_keys::kMemberRowPrefix) + kKeptShop + "_m", true); },
  };
  for (const auto& spoil : breaks) {
    TempFolder temp;
    PurgeWorld world(temp.path());
    ASSERT_TRUE(world.prefs->setString("tamberlo_support_v1_" + std::string(kPurgedShop), "[]"));
    ASSERT_TRUE(spoil(*world.prefs));
    EXPECT_EQ(purgeFailureOf(world.purgeShopA()), "local_cleanup_data_unreadable");
    EXPECT_TRUE(world.prefs->containsKey("tamberlo_support_v1_" + std::string(kPurgedShop)));
    EXPECT_TRUE(world.fences.fence.fencedStores().get().contains(kPurgedShop));
  }
}

// A shop code spelled with \u escapes is still that shop's, and a shop's own
// key leaves whatever type its value is; the other shop keeps all its rows.
TEST(AccountDeletionLocalPurge, EscapedOwnersAndShopKeysOfOtherTypesLeaveWithTheShop) {
  TempFolder temp;
  auto seed = testing::twoShopPurgeSeed(3);
  // The first digit as \u0030.
  auto escapedRow = [](const std::string& shop) { return R"({"id":"e","storeId":"\u0030)" + shop.substr(1) + R"("})"; };
  const std::string kept = escapedRow(kKeptShop);
  seed.push_back(
      {std::string(pref_keys::kSaleRowPrefix) + kPurgedShop + "_esc", escapedRow(kPurgedShop), std::nullopt});
  seed.push_back({std::string(pref_keys::kSaleRowPrefix) + kKeptShop + "_esc", kept, kept});
  seed.push_back(
      {std::string(pref_keys::kStockLevelRowPrefix) + kPurgedShop + "_esc", escapedRow(kPurgedShop), std::nullopt});
  PurgeWorld world(temp.path());
  ASSERT_TRUE(testing::seedPurgePreferences(*world.prefs, seed));
  ASSERT_TRUE(world.prefs->setInt(std::string(pref_keys::kDeviceShelfSizePrefix) + kPurgedShop, 4));
  ASSERT_TRUE(world.prefs->setInt(std::string(pref_keys::kDeviceShelfSizePrefix) + kKeptShop, 5));
  EXPECT_EQ(purgeFailureOf(world.purgeShopA()), "no failure");
  PreferenceTexts expected = testing::textsAfter(seed);
  expected[std::string(pref_keys::kDeviceShelfSizePrefix) + kKeptShop] = "<not text>";
  EXPECT_EQ(testing::storedTexts(temp.path()), expected);
  EXPECT_EQ(world.prefs->getInt(std::string(pref_keys::kDeviceShelfSizePrefix) + kKeptShop), 5);
}

// The kill test: a child purges shop A and is killed at each step in turn.

// Set in the environment of the child process.
constexpr const char* kPurgeChildVariable = "TAMBERLO_PURGE_CRASH_CHILD";
constexpr int kPurgeCrashRows = 1500;
constexpr int kWriterWrites = 6;
constexpr const char* kFencedLine = "#fenced";
constexpr const char* kCommitLine = "#commit";
constexpr const char* kPurgedLine = "#purged";
constexpr const char* kPageLine = "#page";

// Marks the start of each commit as a step and, when told to, each write
// to the file's log while a commit runs ("#page"), so that kills land inside
// it. The log's writes are the commit's own, as many each run; a checkpoint
// after them writes the database file as its readers allow.
class CommitReportingPreferences : public SqlitePreferences {
 public:
  CommitReportingPreferences(const std::filesystem::path& folder, Logger& logger, testing::CrashChild& child,
                             bool watchWrites)
      : SqlitePreferences(testing::purgeDatabaseIn(folder).string(), logger, std::chrono::seconds(5),
                          {std::string(pref_keys::kSaleRowPrefix), std::string(pref_keys::kMemberRowPrefix)}),
        file_(testing::purgeDatabaseIn(folder).string() + "-wal"),
        child_(child),
        watchWrites_(watchWrites) {}
  Future<bool> commitStrings(Scheduler& scheduler, std::vector<std::pair<std::string, std::string>> entries,
                             std::vector<std::string> removals) override {
    child_.step(kCommitLine);
    if (!watchWrites_) return SqlitePreferences::commitStrings(scheduler, std::move(entries), std::move(removals));
    testing::SqliteFileFaults::installed().watchWrites(file_, [this] { child_.step(kPageLine); });
    return SqlitePreferences::commitStrings(scheduler, std::move(entries), std::move(removals)).then([](bool stored) {
      testing::SqliteFileFaults::installed().heal();
      return stored;
    });
  }

 private:
  std::string file_;
  testing::CrashChild& child_;
  bool watchWrites_;
};

// The other shop's writer: a sale row of its own and the shop accounts list
// as a store would write it from memory, still holding A's row.
std::string writerRowKey(int i) {
  return std::string(pref_keys::kSaleRowPrefix) + kKeptShop + "_w" + std::to_string(i);
}
std::string writerAuthRow(int i) { return testing::purgeRow(kKeptShop, "w" + std::to_string(i)); }
std::string writerAuthList(int upTo) {
  std::string list = "[" + testing::purgeRow(kPurgedShop, "x");
  for (int i = 0; i <= upTo; ++i) list += "," + writerAuthRow(i);
  return list + "]";
}

bool roundHasWriter(int round) { return round == 1; }
// Each write of the file is a step as well: kills land inside a commit.
bool roundWatchesWrites(int round) { return round == 2; }

// The child: purges A, in one round with B's writer busy throughout and
// some writes after it, marking the fence, the commit's start, each write
// of B ("w" i) and the purge's answer as steps; in another each write to
// the file ("#page").
TEST(AccountDeletionPurgeCrashChild, PurgesUntilKilled) {
  const auto child = testing::CrashChild::fromEnvironment(kPurgeChildVariable);
  if (!child) GTEST_SKIP() << "runs only as the child of the crash test";
  // The file layer is in place before the file opens.
  testing::SqliteFileFaults::installed();
  MemoryLogger logger;
  ManualScheduler loop;
  testing::FenceWorld fences(child->folder());
  CommitReportingPreferences prefs(child->folder(), logger, *child, roundWatchesWrites(child->round()));
  const testing::HealSqliteFilesOnExit heal;  // before the file closes
  AccountDeletionLocalCleanup cleanup(
      fences.fence, prefs, loop,
      [&child](const std::set<std::string>&) {
        child->step(kFencedLine);
        return Future<void>::done();
      },
      noStep());
  Future<void> purged = cleanup.purge("owner-uid", {kPurgedShop});
  bool reported = false;
  const auto reportPurged = [&] {
    if (!purged.isDone() || reported) return;
    ASSERT_FALSE(purged.hasError());
    child->step(kPurgedLine);
    reported = true;
  };
  for (int i = 0; roundHasWriter(child->round()) && (i < kWriterWrites || !reported); ++i) {
    auto row = deletionGuardedSetStrings(fences.fence, prefs, {{writerRowKey(i), writerAuthRow(i)}}, "not saved");
    auto list = deletionGuardedSetString(fences.fence, prefs, std::string(pref_keys::kShopAuth), writerAuthList(i));
    loop.runUntil([&] { return row.isDone() && list.isDone(); });
    ASSERT_FALSE(row.hasError() || list.hasError() || !list.get());
    child->step("w" + std::to_string(i));
    ASSERT_NO_FATAL_FAILURE(reportPurged());
  }
  loop.runUntil([&] { return purged.isDone(); });
  ASSERT_NO_FATAL_FAILURE(reportPurged());
}

// Without a writer the whole file is either as seeded or as purged.
void expectWholeOrGone(const PreferenceTexts& stored, const std::vector<testing::PurgeSeedValue>& seed, int round) {
  const bool whole = stored == testing::textsBefore(seed);
  const bool gone = stored == testing::textsAfter(seed);
  EXPECT_TRUE(whole || gone) << "round " << round << " left the shop half purged";
}

// With the writer: each acknowledged write of B is there, and everything
// the writer does not touch is either as seeded or as purged.
void expectWriterKeptAndRestWholeOrGone(PreferenceTexts stored, const std::vector<testing::PurgeSeedValue>& seed,
                                        const std::set<std::string>& acked, int round) {
  const std::string authList = stored[std::string(pref_keys::kShopAuth)];
  for (const std::string& line : acked) {
    if (line.front() != 'w') continue;
    const int i = std::stoi(line.substr(1));
    EXPECT_TRUE(stored.contains(writerRowKey(i))) << "round " << round << " lost " << line;
    EXPECT_NE(authList.find(writerAuthRow(i)), std::string::npos) << "round " << round << " lost " << line;
  }
  std::erase_if(stored, [](const auto& entry) {
    return entry.first == pref_keys::kShopAuth || entry.first.find(std::string(kKeptShop) + "_w") != std::string::npos;
  });
  auto before = testing::textsBefore(seed);
  auto after = testing::textsAfter(seed);
  before.erase(std::string(pref_keys::kShopAuth));
  after.erase(std::string(pref_keys::kShopAuth));
  EXPECT_TRUE(stored == before || stored == after) << "round " << round << " left the shop half purged";
}

// One round: a child killed at `at` over a freshly seeded file, then the
// checks of what it left and of a purge run again.
testing::CrashChildEnd killPurgeAt(const std::vector<testing::PurgeSeedValue>& seed, int round,
                                   const testing::CrashStep& at) {
  TempFolder temp;
  {
    MemoryLogger logger;
    auto prefs = testing::openPurgePreferences(temp.path(), logger);
    EXPECT_TRUE(testing::seedPurgePreferences(*prefs, seed));
  }
  const testing::CrashChildRun run{kPurgeChildVariable, "AccountDeletionPurgeCrashChild.PurgesUntilKilled"};
  testing::CrashChildEnd end;
  [&] {
    ASSERT_NO_FATAL_FAILURE(end = testing::runCrashChild(run, temp.path(), round, at));
    const std::set<std::string> acked(end.steps.begin(), end.steps.end());
    const PreferenceTexts stored = testing::storedTexts(temp.path());
    if (roundHasWriter(round)) {
      ASSERT_NO_FATAL_FAILURE(expectWriterKeptAndRestWholeOrGone(stored, seed, acked, round));
    } else {
      ASSERT_NO_FATAL_FAILURE(expectWholeOrGone(stored, seed, round));
      if (end.passed(kPurgedLine)) EXPECT_EQ(stored, testing::textsAfter(seed)) << "answered before it was stored";
    }
    PurgeWorld again(temp.path());
    ASSERT_EQ(purgeFailureOf(again.purgeShopA()), "no failure") << "round " << round;
    PreferenceTexts purged = testing::storedTexts(temp.path());
    EXPECT_EQ(purged[std::string(pref_keys::kShopAuth)].find(kPurgedShop), std::string::npos) << "round " << round;
    purged.erase(std::string(pref_keys::kShopAuth));
    std::erase_if(
        purged, [](const auto& entry) { return entry.first.find(std::string(kKeptShop) + "_w") != std::string::npos; });
    PreferenceTexts expected = testing::textsAfter(seed);
    expected.erase(std::string(pref_keys::kShopAuth));
    EXPECT_EQ(purged, expected) << "round " << round;
    ASSERT_NO_FATAL_FAILURE(expectLaterWritesForTheShopStrippedOrRefused(again));
  }();
  return end;
}

TEST(AccountDeletionPurgeCrashTest, AKilledPurgeLeavesTheShopWholeOrGoneAndTheOtherShopIntact) {
  if (std::getenv(kPurgeChildVariable) != nullptr) GTEST_SKIP();
  const auto seed = testing::twoShopPurgeSeed(kPurgeCrashRows);
  // Round 0 alone, round 1 with the writer: each step in turn until the
  // child got through.
  for (int round = 0; round < 2; ++round) {
    bool through = false;
    size_t number = 0;
    while (!through) {
      ++number;
      SCOPED_TRACE("round " + std::to_string(round) + " killed at step " + std::to_string(number));
      testing::CrashChildEnd end;
      ASSERT_NO_FATAL_FAILURE(end = killPurgeAt(seed, round, {.number = number}));
      through = !end.killed;
      ASSERT_LT(number, 60u);
    }
    EXPECT_GE(number, roundHasWriter(round) ? 4u + kWriterWrites : 4u) << "the fence, the commit and the answer";
  }
}

// Killed inside the commit: at writes to the file's log spread over those
// the commit of a whole purge makes, the last one its commit record.
TEST(AccountDeletionPurgeCrashTest, APurgeKilledInsideItsCommitLeavesTheShopWholeOrGone) {
  if (std::getenv(kPurgeChildVariable) != nullptr) GTEST_SKIP();
  const auto seed = testing::twoShopPurgeSeed(kPurgeCrashRows);
  constexpr int kRound = 2;
  testing::CrashChildEnd whole;
  ASSERT_NO_FATAL_FAILURE(whole = killPurgeAt(seed, kRound, testing::CrashStep::none()));
  const auto inside = static_cast<size_t>(std::count(whole.steps.begin(), whole.steps.end(), kPageLine));
  ASSERT_GE(inside, 4u) << "the commit's writes";
  for (size_t part = 0; part <= 4; ++part) {
    const size_t number = std::max<size_t>(1, inside * part / 4);
    SCOPED_TRACE("killed at write " + std::to_string(number));
    testing::CrashChildEnd end;
    ASSERT_NO_FATAL_FAILURE(end = killPurgeAt(seed, kRound, {.number = number, .name = kPageLine}));
    ASSERT_TRUE(end.killed);
  }
}

}  // namespace
}  // namespace tamberlo
