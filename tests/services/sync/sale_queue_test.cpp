/*
 * Exercises the sales history kept on a device: the keys of sales, their journal entries, and a
 * queue that commits sales to rows of their own, recovers them on start and merges them with what
 * others stored. Queue tests work on preferences that can be told to refuse writes or removals,
 * and turn the loop by hand because results arrive as futures. They then compare memory, stored
 * rows, journal entries and the log. A second queue in one test shares the storage of the first,
 * so it stands for a restart or another window. The order of calls, loop turns and checks is
 * therefore part of what is tested.
 */
#include "services/sync/sale_queue.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <limits>
#include <set>

#include "core/pref_keys.hpp"
#include "core/shell_errors.hpp"
#include "core/storage/account_deletion_local_cleanup.hpp"
#include "platform/async/manual_scheduler.hpp"
#include "platform/log/memory_logger.hpp"
#include "platform/storage/memory_preferences.hpp"
#include "services/auth/local_registration_preflight.hpp"
#include "tests/support/sale_queue_world.hpp"
#include "tests/support/temp_folder.hpp"

namespace tamberlo {
namespace {

using testing::sampleSale;
using Json = nlohmann::ordered_json;

// The key of the older layout, one JSON array holding many sales. Rows have replaced it, and the
// migration tests below plant an array here to see it moved.
const std::string kQueueKey(pref_keys::kSaleQueue);
const std::string kRowPrefix(pref_keys::kSaleRowPrefix);
// Says that the bill could not be saved on the device and asks the cashier to check free space and
// try again. The tests compare the whole text, and expect it both for a refused write and for a
// sale of a fenced shop.
const std::string kEnqueueFailed = "บันทึกบิลในเครื่องไม่สำเร็จ กรุณาตรวจพื้นที่ว่างแล้วลองอีกครั้ง";

// Memory preferences that count and can refuse writes and removals by key
// prefix, and record the order of writes and the transactions of rows.
class ScriptedPreferences : public MemoryPreferences {
 public:
  bool setString(std::string_view key, std::string_view value) override {
    // A refused write returns before it is recorded, so the writes list holds accepted keys only
    // and its size can be compared before and after an action.
    if (refused(key)) return false;
    writes.emplace_back(key);
    return MemoryPreferences::setString(key, value);
  }
  bool setStrings(const std::vector<std::pair<std::string, std::string>>& entries) override {
    // The whole batch is checked before anything is recorded or stored. One refused key therefore
    // fails the transaction with no trace, as a real one would roll back, and neither the writes
    // list nor the transaction count moves.
    for (const auto& entry : entries) {
      if (refused(entry.first)) return false;
    }
    for (const auto& entry : entries) writes.push_back(entry.first);
    ++transactions;
    return MemoryPreferences::setStrings(entries);
  }
  // An empty prefix has to mean that nothing is refused. Without the first test it would refuse
  // everything, because every string starts with the empty string.
  bool refused(std::string_view key) const { return !refuseSet.empty() && key.starts_with(refuseSet); }
  bool remove(std::string_view key) override {
    // Refusal leaves the entry in place and reports false, so a test can have rows written while
    // the journal clean-up that follows them fails.
    if (!refuseRemove.empty() && key.starts_with(refuseRemove)) return false;
    return MemoryPreferences::remove(key);
  }
  int writesOf(std::string_view prefix) const {
    int n = 0;
    for (const auto& key : writes) n += key.starts_with(prefix) ? 1 : 0;
    return n;
  }
  std::vector<std::string> journalKeys() const {
    std::vector<std::string> out;
    for (const auto& key : keys()) {
      if (MemorySaleQueue::isJournal(key)) out.push_back(key);
    }
    return out;
  }

  // Scans over copies of the texts, as a file read on workers; the part
  // numbered failScanPart cannot be read.
  std::vector<TextScan> textScans(std::string_view prefix, int64_t from, size_t parts) const override {
    // With the default setting no scans are offered, so a test takes the path through scans only
    // when it sets scanInParts.
    if (!scanInParts) return {};
    auto rows = stringsWithPrefix(prefix, from, std::numeric_limits<size_t>::max()).entries;
    // Rounds up so that no more scans come out than were asked for: 10 rows in 4 parts give (10 +
    // 3) / 4 = 3 rows a step, hence slices of 3, 3, 3 and 1. The caller must ask for at least one
    // part, since parts is the divisor.
    const size_t step = std::max<size_t>(1, (rows.size() + parts - 1) / parts);
    std::vector<TextScan> scans;
    for (size_t lower = 0; lower < rows.size(); lower += step) {
      std::vector<std::pair<std::string, std::string>> part(
          rows.begin() + static_cast<std::ptrdiff_t>(lower),
          rows.begin() + static_cast<std::ptrdiff_t>(std::min(rows.size(), lower + step)));
      // The number of scans built so far is the index of the one being made, counted from zero.
      // The default of -1 matches none of them.
      const bool fails = failScanPart == static_cast<int>(scans.size());
      // The closure owns its slice and its verdict, so it can run on another thread without
      // touching this object. A failing scan still hands over its rows before it returns false,
      // which means the reader has already seen rows of a part it must not count as read.
      scans.push_back([part = std::move(part), fails](const TextVisitor& visit) {
        for (const auto& [key, text] : part) visit(key, text);
        return !fails;
      });
    }
    return scans;
  }

  std::string refuseSet;
  std::string refuseRemove;
  std::vector<std::string> writes;
  int transactions = 0;
  bool scanInParts = false;
  int failScanPart = -1;
};

// Folds the state of a future into one string, so that a single comparison tells apart pending,
// success and the exact error text. It does not turn the loop; a result still waiting for a turn
// reads as "pending".
std::string failureOf(const Future<void>& future) {
  if (!future.isDone()) return "pending";
  if (!future.hasError()) return "ok";
  try {
    future.get();
  } catch (const std::exception& e) {
    return e.what();
  }
  return "unknown";
}

class SaleQueueTest : public ::testing::Test {
 protected:
  // Each call makes another queue over the same preferences, loop, logger and world. Queues of one
  // test therefore see each other's rows and wait for the same lock.
  std::unique_ptr<MemorySaleQueue> newQueue() { return world_.queue(prefs_, loop_, logger_); }

  void hydrate(MemorySaleQueue& queue) {
    auto done = queue.hydrate("0812223333");
    loop_.runUntil([&] { return done.isDone(); });  // a long history decodes on workers
    // A fatal assertion leaves only this helper, not the test that called it, so after a failed
    // hydration the test runs on and may report further failures.
    ASSERT_EQ(failureOf(done), "ok");
  }
  // Ids of the stored rows, in store order.
  std::vector<std::string> storedIds() {
    std::vector<std::string> ids;
    for (const auto& key : SaleRowStore(prefs_, world_.fence).keys()) {
      // Parsing without exceptions turns broken JSON into a discarded value, which is no object.
      // Such a row shows up as "?" instead of ending the test, and the list keeps one entry for
      // each stored row.
      const Json row = Json::parse(*prefs_.getString(key), nullptr, false);
      ids.push_back(row.is_object() && row.contains("id") ? row["id"].get<std::string>() : "?");
    }
    return ids;
  }
  // Use it only when the sale's row is known to exist and to parse: the optional is dereferenced
  // unchecked, and this form of parse throws on broken text.
  Json storedRow(const Sale& sale) { return Json::parse(*prefs_.getString(SaleRowStore::keyFor(SaleKey::of(sale)))); }
  void storeRows(const std::vector<Sale>& sales) {
    for (const auto& sale : sales) {
      // The qualified call goes past the override. Rows planted this way are neither refused nor
      // added to the writes list, so the counts cover just what the code under test wrote.
      prefs_.MemoryPreferences::setString(SaleRowStore::keyFor(SaleKey::of(sale)), sale.toJson().dump());
    }
  }
  std::vector<std::string> memoryIds(const MemorySaleQueue& queue) const {
    std::vector<std::string> ids;
    // Keeps the order in which the queue yields its rows, because many tests check the order as
    // well as the content.
    for (const auto& [key, sale] : queue.rows()) ids.push_back(sale->id);
    return ids;
  }
  void storeJournal(const std::string& key, const Sale& sale) {
    prefs_.MemoryPreferences::setString(key, sale.toJson().dump());
  }

  ManualScheduler loop_;
  TempFolder temp_;
  ScriptedPreferences prefs_;
  MemoryLogger logger_;
  // Must stay below temp_: members are built in the order of declaration, and this initializer
  // already asks temp_ for its path. Being declared last, it is also destroyed before the folder
  // and the preferences.
  testing::SaleQueueWorld world_{temp_.path()};
};

TEST(SaleKeyTest, ScopesByNormalShopCode) {
  struct Case {
    const char* storeId;
    const char* scope;
  };
  // Spellings of one phone number have to end in one scope: the country prefix 66 becomes a
  // leading 0, and the plus sign, space and dashes are dropped. Text that is no such code keeps
  // its spelling behind "unscoped:", and an empty code leaves the bare prefix.
  const Case cases[] = {
      {"0812223333", "store:0812223333"},      {"66812223333", "store:0812223333"},
      {"+66 81-222-3333", "store:0812223333"}, {"", "unscoped:"},
      {"store_live", "unscoped:store_live"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SaleKey::of(c.storeId, "s1").scope, c.scope) << c.storeId;
  }
  EXPECT_EQ(SaleKey::of("66812223333", "s1"), SaleKey::of("0812223333", "s1"));
  EXPECT_FALSE(SaleKey::of("0812223333", "s1") == SaleKey::of("0899999999", "s1"));
}

TEST(SaleKeyTest, JournalKeyIsUrlSafeBase64OfScopeAndId) {
  // ["store:0812223333","s1"]
  EXPECT_EQ(MemorySaleQueue::journalKey(sampleSale("s1")),
            "tamberlo_sale_journal_v2_WyJzdG9yZTowODEyMjIzMzMzIiwiczEiXQ==");
  // Thai text goes in as UTF-8 bytes, not as \u escapes; the alphabet is
  // the URL-safe one ("_" where plain Base64 has "/").
  EXPECT_EQ(MemorySaleQueue::journalSuffix(SaleKey{"บิล", "unscoped:"}), "WyJ1bnNjb3BlZDoiLCLguJrguLTguKUiXQ==");
  EXPECT_EQ(MemorySaleQueue::journalSuffix(SaleKey{"?"
                                                   "?>",
                                                   "unscoped:"}),
            "WyJ1bnNjb3BlZDoiLCI_Pz4iXQ==");
  // The older key carries the plain id and no shop, so sales of two shops with the same id would
  // meet under one legacy key. The newer key avoids this by encoding the scope too.
  EXPECT_EQ(MemorySaleQueue::legacyJournalKey(sampleSale("s1")), "tamberlo_sale_journal_v1_s1");
  EXPECT_TRUE(MemorySaleQueue::isJournal("tamberlo_sale_journal_v1_x"));
  EXPECT_FALSE(MemorySaleQueue::isJournal("tamberlo_sale_queue_v1"));
}

TEST(SaleComparisonTest, UploadIgnoresDeviceFlagsReceiptDoesNot) {
  const Sale a = sampleSale("s1");
  const Sale flagged = a.copyWith({.cloudSynced = true, .stockApplied = true, .receiptPrinted = true});
  const Sale voided = a.copyWith({.status = SaleStatus::voided});
  // What the device notes about itself, such as a printed receipt, must not make a sale look
  // changed for upload. A changed status or shop must, or the cloud copy would be taken for
  // current.
  EXPECT_TRUE(MemorySaleQueue::sameUpload(a, flagged));
  EXPECT_FALSE(MemorySaleQueue::sameReceipt(a, flagged));
  EXPECT_FALSE(MemorySaleQueue::sameUpload(a, voided));
  EXPECT_TRUE(MemorySaleQueue::sameReceipt(a, a));
  Sale otherShop = a;
  otherShop.storeId = "0899999999";
  EXPECT_FALSE(MemorySaleQueue::sameUpload(a, otherShop));
}

TEST_F(SaleQueueTest, EnqueueIsDurableInTheSalesOwnRowInOneWrite) {
  auto queue = newQueue();
  hydrate(*queue);
  int changes = 0;
  auto subscription = queue->listen([&] { ++changes; });

  auto done = queue->enqueue(sampleSale("s1"));
  loop_.runUntilIdle();
  ASSERT_EQ(failureOf(done), "ok");
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(storedIds(), std::vector<std::string>{"s1"});
  // The row is the single write of the commit. A journal entry written first would appear in this
  // list even if it had been removed again by now.
  EXPECT_EQ(prefs_.writes, std::vector<std::string>{SaleRowStore::keyFor(SaleKey::of(sampleSale("s1")))});
  EXPECT_TRUE(prefs_.journalKeys().empty());
  EXPECT_EQ(memoryIds(*queue), std::vector<std::string>{"s1"});

  // The debounced persist finds nothing to write again.
  loop_.advance(std::chrono::seconds(1));
  EXPECT_EQ(prefs_.writes.size(), 1u);
}

TEST_F(SaleQueueTest, BurstOfChangesIsWrittenOnceAfterTheLastChange) {
  auto queue = newQueue();
  hydrate(*queue);
  for (const char* id : {"s1", "s2", "s3"}) queue->enqueue(sampleSale(id));
  loop_.runUntilIdle();
  const int enqueued = prefs_.writesOf(kRowPrefix);
  queue->markSynced("s1", "0812223333", sampleSale("s1"));
  // The first change is at 0 ms and the second at 300 ms. At 600 ms nothing may be written,
  // although the first change is long past; at 650 ms both rows must be. The window thus has to be
  // longer than 300 ms and at most 350 ms after the last change.
  loop_.advance(std::chrono::milliseconds(300));
  queue->markSynced("s2", "0812223333", sampleSale("s2"));
  loop_.advance(std::chrono::milliseconds(300));
  EXPECT_EQ(prefs_.writesOf(kRowPrefix), enqueued) << "each change restarts the window";
  loop_.advance(std::chrono::milliseconds(50));
  EXPECT_EQ(prefs_.writesOf(kRowPrefix), enqueued + 2);
  EXPECT_TRUE(storedRow(sampleSale("s1"))["cloudSynced"].get<bool>());
  EXPECT_TRUE(storedRow(sampleSale("s2"))["cloudSynced"].get<bool>());

  // A later persist writes only the row that changed.
  const size_t written = prefs_.writes.size();
  // Only s3 has changed since the last persist, so the total number of writes, over keys of every
  // kind, may grow by exactly one.
  queue->markSynced("s3", "0812223333", sampleSale("s3"));
  loop_.advance(MemorySaleQueue::kPersistDebounce);
  EXPECT_EQ(prefs_.writes.size(), written + 1);
  EXPECT_EQ(storedIds(), (std::vector<std::string>{"s1", "s2", "s3"}));
}

TEST_F(SaleQueueTest, RefusedRowWriteFailsTheSaleAndAcknowledgesNothing) {
  auto queue = newQueue();
  hydrate(*queue);
  int changes = 0;
  auto subscription = queue->listen([&] { ++changes; });
  prefs_.refuseSet = kRowPrefix;

  auto done = queue->enqueue(sampleSale("s1"));
  // A whole second lets the commit fail and also passes the debounce window, so a persist that
  // tried to store the refused sale later would show up in the checks below.
  loop_.advance(std::chrono::seconds(1));
  EXPECT_EQ(failureOf(done), kEnqueueFailed);
  // The log holds the cause, that storage is not ready, while the future carries the text meant
  // for the cashier.
  EXPECT_TRUE(logger_.contains("sale receipt commit failed: พื้นที่เก็บข้อมูลไม่พร้อม"));
  // Memory and listeners learn of a sale only after its row is stored. Otherwise the screen would
  // show a bill that is gone after a restart.
  EXPECT_TRUE(queue->rows().empty());
  EXPECT_EQ(changes, 0);
  EXPECT_TRUE(storedIds().empty());
  EXPECT_TRUE(prefs_.journalKeys().empty());

  // The cashier may try again once storage is back.
  prefs_.refuseSet.clear();
  auto retry = queue->enqueue(sampleSale("s1"));
  loop_.runUntilIdle();
  EXPECT_EQ(failureOf(retry), "ok");
}

TEST_F(SaleQueueTest, SaleWithoutIdIsRefused) {
  auto queue = newQueue();
  hydrate(*queue);
  // The loop is not turned here: the missing id is found during the call, and the future has
  // already failed when it is returned.
  EXPECT_EQ(failureOf(queue->enqueue(sampleSale(""))), "ไม่พบรหัสบิล");
  EXPECT_TRUE(prefs_.journalKeys().empty());
}

TEST_F(SaleQueueTest, ConcurrentEnqueuesOfOneSaleShareOneCommitBehindTheLock) {
  auto queue = newQueue();
  hydrate(*queue);
  // Another operation of the process holds the lock.
  Promise<void> gate;
  // The lambda holds a copy of the promise that shares its state with gate. The operation keeps
  // the lock until gate is given its value further down.
  world_.history.run([gate] { return gate.future(); });

  auto first = queue->enqueue(sampleSale("s1"));
  // The same sale with another total, sent while the first commit is still waiting. It must join
  // that commit rather than queue a second one, which would write again and could replace the
  // first copy.
  auto second = queue->enqueue(sampleSale("s1").copyWith({.total = 999.0}));
  loop_.runUntilIdle();
  EXPECT_EQ(failureOf(first), "pending");
  EXPECT_EQ(prefs_.writesOf(kRowPrefix), 0) << "the commit waits for the lock";

  gate.setValue();
  loop_.runUntilIdle();
  EXPECT_EQ(failureOf(first), "ok");
  EXPECT_EQ(failureOf(second), "ok");
  EXPECT_EQ(prefs_.writesOf(kRowPrefix), 1);
  auto third = queue->enqueue(sampleSale("s1").copyWith({.total = 5.0}));
  // The sale is already in memory, so this call is finished without a turn of the loop and its
  // total of 5 is dropped. The total stays 20, the value of the sample sale.
  EXPECT_EQ(failureOf(third), "ok");
  EXPECT_EQ(prefs_.writesOf(kRowPrefix), 1);
  EXPECT_DOUBLE_EQ((*queue->rows().find(SaleKey::of(sampleSale("s1"))))->total, 20.0) << "the first copy stays";
}

TEST_F(SaleQueueTest, TwoShopsWithOneSaleIdKeepTwoRows) {
  auto queue = newQueue();
  hydrate(*queue);
  queue->enqueue(sampleSale("s1", "0812223333"));
  queue->enqueue(sampleSale("s1", "0899999999"));
  queue->enqueue(sampleSale("s1", "66812223333"));  // the first shop again
  loop_.runUntilIdle();
  EXPECT_EQ(queue->rows().size(), 2u);
  // Ids alone cannot tell the two rows apart here; the count shows that the third sale fell under
  // the key of the first, since 66812223333 and 0812223333 are one scope.
  EXPECT_EQ(storedIds(), (std::vector<std::string>{"s1", "s1"}));
}

TEST_F(SaleQueueTest, HydrationReplaysJournalsTheRowsLack) {
  const Sale inArray = sampleSale("a1").copyWith({.stockApplied = true});
  storeRows({inArray});
  const Sale lost = sampleSale("j1").copyWith({.receiptPrinted = true});
  storeJournal(MemorySaleQueue::journalKey(lost), lost);
  // An older journal of a sale in the array does not replace the array's row.
  storeJournal(MemorySaleQueue::journalKey(inArray), sampleSale("a1"));
  // The v2 entry of a sale wins over its legacy entry.
  const Sale both = sampleSale("j2");
  // The totals, 1 here and 20 in the newer entry, show later which of the two was taken.
  storeJournal(MemorySaleQueue::legacyJournalKey(both), both.copyWith({.total = 1.0}));
  storeJournal(MemorySaleQueue::journalKey(both), both);
  // Entries that do not belong under their key, or cannot be read, stay.
  const std::string misfiled = "tamberlo_sale_journal_v1_wrong";
  // The key ends in "wrong" but the sale inside is j3, so the entry is not replayed and j3 does
  // not appear in memory.
  storeJournal(misfiled, sampleSale("j3"));
  const std::string broken = "tamberlo_sale_journal_v1_broken";
  prefs_.MemoryPreferences::setString(broken, "{not json");

  auto queue = newQueue();
  hydrate(*queue);
  EXPECT_TRUE(queue->isHydrated());
  EXPECT_EQ(memoryIds(*queue), (std::vector<std::string>{"a1", "j1", "j2"}));
  EXPECT_TRUE((*queue->rows().find(SaleKey::of(inArray)))->stockApplied);
  EXPECT_TRUE((*queue->rows().find(SaleKey::of(lost)))->receiptPrinted) << "flags as committed";
  EXPECT_DOUBLE_EQ((*queue->rows().find(SaleKey::of(both)))->total, 20.0);
  EXPECT_TRUE(logger_.contains("sale journal recovery failed: "));
  // Recovered sales are in memory but not yet in rows. Their journal entries are still the durable
  // copy and may go only after a persist has written the rows.
  EXPECT_EQ(prefs_.writesOf(kRowPrefix), 0) << "hydration itself does not write rows";

  auto flushed = queue->flushPersist();
  loop_.runUntilIdle();
  EXPECT_EQ(failureOf(flushed), "ok");
  EXPECT_EQ(storedIds(), (std::vector<std::string>{"a1", "j1", "j2"}));
  // An entry is removed once this persist has stored the sale it holds. The checks that follow
  // cover the exceptions: other content, a sale not written this time, a misfiled key and
  // unreadable text. Removing one of those could destroy data held nowhere else.
  EXPECT_FALSE(prefs_.containsKey(MemorySaleQueue::journalKey(lost)));
  EXPECT_FALSE(prefs_.containsKey(MemorySaleQueue::journalKey(both)));
  EXPECT_TRUE(prefs_.containsKey(MemorySaleQueue::legacyJournalKey(both))) << "its content differs";
  EXPECT_TRUE(prefs_.containsKey(MemorySaleQueue::journalKey(inArray))) << "a1 was not written by this persist";
  EXPECT_TRUE(prefs_.containsKey(misfiled));
  EXPECT_TRUE(prefs_.containsKey(broken));
}

TEST_F(SaleQueueTest, HydrateRunsOnce) {
  auto queue = newQueue();
  auto first = queue->hydrate("0812223333");
  // Stored after the first call has returned but before the loop turns. Memory has to stay empty,
  // so the first call must already have settled which rows it loads, and the second call, even for
  // another shop, must not start a new load.
  storeRows({sampleSale("late")});
  auto second = queue->hydrate("0899999999");
  loop_.runUntilIdle();
  EXPECT_EQ(failureOf(second), "ok");
  EXPECT_TRUE(queue->rows().empty()) << "the second call answers the first load";
}

TEST_F(SaleQueueTest, UnreadableFenceFailsHydrationForGood) {
  storeRows({sampleSale("a1")});
  const auto folder = temp_.path() / "tamberlo-account-deletion-fences-v2";
  std::filesystem::create_directories(folder);
  // The stream is a temporary, so the file is flushed and closed at the end of this statement,
  // before a queue looks at it. The marker names a different shop from the one hydrated: one
  // unreadable marker is enough to stop the load, as nobody can tell which rows must stay out.
  std::ofstream(folder / "0612345678.marker", std::ios::binary) << "permanent_v2\n";

  auto queue = newQueue();
  auto first = queue->hydrate("0812223333");
  loop_.runUntilIdle();
  EXPECT_NE(failureOf(first), "ok");
  EXPECT_FALSE(queue->isHydrated());
  EXPECT_TRUE(queue->rows().empty()) << "nothing is loaded";
  // The failure is kept: the second call returns a future that has failed already, with no turn of
  // the loop.
  EXPECT_NE(failureOf(queue->hydrate("0812223333")), "ok");
}

TEST_F(SaleQueueTest, SaleOfAFencedShopIsRefused) {
  auto installed = world_.fence.install({"0899999999"});
  loop_.runUntilIdle();
  ASSERT_EQ(failureOf(installed), "ok");
  auto queue = newQueue();
  hydrate(*queue);
  auto done = queue->enqueue(sampleSale("s1", "0899999999"));
  loop_.runUntilIdle();
  // The cashier gets the same text as for full storage. Neither a row in memory nor a journal
  // entry may remain, or a later replay could bring the shop's sale back.
  EXPECT_EQ(failureOf(done), kEnqueueFailed);
  EXPECT_TRUE(queue->rows().empty());
  EXPECT_TRUE(prefs_.journalKeys().empty());
}

TEST_F(SaleQueueTest, DeletedShopsRowsAreRefusedCleanedAndSeenLikeOtherShopRecords) {
  const std::string deleted = "0899999999";
  auto queue = newQueue();
  hydrate(*queue);
  const Sale gone = sampleSale("s1", deleted);
  const Sale stays = sampleSale("s1");
  queue->enqueue(gone);
  queue->enqueue(stays);
  auto flushed = queue->flushPersist();
  loop_.runUntilIdle();
  ASSERT_EQ(failureOf(flushed), "ok");

  const PreferencesSnapshot snapshot = snapshotOf(prefs_);
  std::map<std::string, std::optional<std::string>> noDurableTexts;
  // Every durable key of the shop is reported as absent, so the exception can come only from the
  // row found in the preferences snapshot.
  for (const auto& key : LocalRegistrationPreflight::durableKeysFor(deleted)) noDurableTexts[key] = std::nullopt;
  EXPECT_THROW(LocalRegistrationPreflight::assertEmpty(noDurableTexts, deleted, snapshot),
               LocalRegistrationPreflightException);

  PreferenceSnapshot texts;
  for (const auto& [key, value] : snapshot) texts.emplace_back(key, preferenceAs<std::string>(&value));
  const CleanupPlan plan = AccountDeletionLocalCleanup::plan(texts, {deleted}, "owner-uid");
  // Exactly one entry shows that the other shop's row is left alone. An empty newText stands for
  // removing the key, which the test then does itself.
  ASSERT_EQ(plan.entries().size(), 1u);
  EXPECT_EQ(plan.entries()[0].key, SaleRowStore::keyFor(SaleKey::of(gone)));
  EXPECT_EQ(plan.entries()[0].newText, std::nullopt);
  prefs_.remove(plan.entries()[0].key);

  // Once fenced, the shop's row is kept out and the other shop's written.
  auto installed = world_.fence.install({deleted});
  loop_.runUntilIdle();
  ASSERT_EQ(failureOf(installed), "ok");
  SaleRowStore rows(prefs_, world_.fence);
  auto written = rows.write({std::make_shared<const Sale>(gone.copyWith({.stockApplied = true})),
                             std::make_shared<const Sale>(stays.copyWith({.stockApplied = true}))});
  loop_.runUntilIdle();
  ASSERT_TRUE(written.isDone() && !written.hasError());
  // True marks a sale that was kept out, in the order of the input: the deleted shop's sale is
  // first and gets no row, while the other is written in the same call.
  EXPECT_EQ(written.get(), (std::vector<bool>{true, false}));
  EXPECT_FALSE(rows.contains(SaleKey::of(gone)));
  EXPECT_TRUE(storedRow(stays)["stockApplied"].get<bool>());
}

TEST_F(SaleQueueTest, PersistMergesWithWhatAnotherWriterStored) {
  const Sale kept = sampleSale("a1");
  const Sale deletedElsewhere = sampleSale("a2");
  storeRows({kept, deletedElsewhere});
  auto queue = newQueue();
  hydrate(*queue);

  auto done = queue->enqueue(sampleSale("n1"));
  loop_.runUntilIdle();
  ASSERT_EQ(failureOf(done), "ok");
  // Meanwhile another window removes a2, applies stock of n1, and stores a
  // row this queue never saw.
  const Sale n1Applied = sampleSale("n1").copyWith({.stockApplied = true});
  // a2 is still in this queue's memory. The persist must not write it back, which works because it
  // writes changed rows and not everything it remembers.
  prefs_.MemoryPreferences::remove(SaleRowStore::keyFor(SaleKey::of(deletedElsewhere)));
  storeRows({n1Applied, sampleSale("w1")});
  // This queue's next change of n1 is merged with that.
  queue->markSynced("n1", "0812223333", sampleSale("n1"));

  loop_.advance(MemorySaleQueue::kPersistDebounce);
  EXPECT_EQ(storedIds(), (std::vector<std::string>{"a1", "n1", "w1"})) << "a2 is not brought back";
  EXPECT_TRUE(storedRow(n1Applied)["stockApplied"].get<bool>()) << "a flag set in storage never turns false";
  EXPECT_TRUE((*queue->rows().find(SaleKey::of(n1Applied)))->stockApplied) << "memory takes the merged flags";
}

TEST_F(SaleQueueTest, UndecodableStoredRowIsKeptAsItIs) {
  storeRows({sampleSale("a1")});
  const Sale hidden = sampleSale("u1");
  const std::string undecodable = SaleRowStore::keyFor(SaleKey::of(hidden));
  // Valid JSON, but with an id and nothing else, so it cannot be read as a sale. It may hold data
  // that other code understands, which is why it must stay byte for byte.
  prefs_.MemoryPreferences::setString(undecodable, R"({"id":"u1"})");
  // A sale filed under another sale's key does not read as that row.
  const std::string misfiled = SaleRowStore::keyFor(SaleKey::of(sampleSale("m1")));
  prefs_.MemoryPreferences::setString(misfiled, sampleSale("other").toJson().dump());

  auto queue = newQueue();
  hydrate(*queue);
  EXPECT_EQ(memoryIds(*queue), std::vector<std::string>{"a1"});
  // A sale of the same key as the unreadable row waits in a journal entry:
  // the stored row is never overwritten.
  queue->enqueue(hidden);
  queue->enqueue(sampleSale("n1"));
  auto flushed = queue->flushPersist();
  loop_.runUntilIdle();
  EXPECT_EQ(failureOf(flushed), "ok");
  EXPECT_EQ(*prefs_.getString(undecodable), R"({"id":"u1"})");
  EXPECT_EQ(*prefs_.getString(misfiled), sampleSale("other").toJson().dump());
  // The ids come from the text inside the rows, so the misfiled row appears as "other". The order
  // is that of first storage, with the new sale n1 at the end.
  EXPECT_EQ(storedIds(), (std::vector<std::string>{"a1", "u1", "other", "n1"}));
  EXPECT_TRUE(prefs_.containsKey(MemorySaleQueue::journalKey(hidden))) << "the sale stays in its journal";
}

TEST_F(SaleQueueTest, LongHistoryIsDecodedOffTheLoopInStoreOrder) {
  // Several pages of rows, an unreadable one and a misfiled one among them.
  std::vector<Sale> sales;
  std::vector<std::string> expected;
  for (int i = 0; i < 700; ++i) {
    sales.push_back(sampleSale("s" + std::to_string(i)));
    expected.push_back(sales.back().id);
  }
  storeRows(sales);
  prefs_.MemoryPreferences::setString(SaleRowStore::keyFor(SaleKey::of(sampleSale("u1"))), "{");
  prefs_.MemoryPreferences::setString(SaleRowStore::keyFor(SaleKey::of(sampleSale("m1"))),
                                      sampleSale("other").toJson().dump());
  storeRows({sampleSale("last")});
  expected.push_back("last");

  auto queue = newQueue();
  auto done = queue->hydrate("0812223333");
  // Waits for the future itself. An idle loop does not mean the load is over, because rows may
  // still be decoding on workers.
  loop_.runUntil([&] { return done.isDone(); });
  ASSERT_EQ(failureOf(done), "ok");
  // Neither u1 nor m1 is expected, and "last", stored after them, is: a bad row is skipped without
  // ending the load or shifting its neighbours.
  EXPECT_EQ(memoryIds(*queue), expected);
}

// Parts already taken when a later part cannot be read are read again in
// place: every row once, in store order.
TEST_F(SaleQueueTest, LongHistoryWhosePartFailsIsReadAgainPageByPage) {
  std::vector<Sale> sales;
  std::vector<std::string> expected;
  for (int i = 0; i < 2000; ++i) {
    sales.push_back(sampleSale("s" + std::to_string(i)));
    expected.push_back(sales.back().id);
  }
  storeRows(sales);
  // First a run in which every part can be read, then one in which the sixth part, index 5, fails
  // after its rows were handed over. A reader that keeps those rows and then reads the pages would
  // list them twice.
  for (const int failing : {-1, 5}) {
    SCOPED_TRACE(failing);
    prefs_.scanInParts = true;
    prefs_.failScanPart = failing;
    auto queue = newQueue();
    auto done = queue->hydrate("0812223333");
    loop_.runUntil([&] { return done.isDone(); });
    ASSERT_EQ(failureOf(done), "ok");
    EXPECT_EQ(memoryIds(*queue), expected);
    EXPECT_EQ(logger_.contains("read page by page"), failing >= 0);
    // The next round must not find the message of this one, since the logger is shared by all
    // queues of the test.
    logger_.clear();
  }
}

TEST_F(SaleQueueTest, StoredArrayIsMovedIntoRowsOnce) {
  auto installed = world_.fence.install({"0899999999"});
  loop_.runUntilIdle();
  ASSERT_EQ(failureOf(installed), "ok");
  // An earlier run or another window already stored a2's row.
  const Sale a2Stored = sampleSale("a2").copyWith({.receiptPrinted = true});
  storeRows({a2Stored});
  const Sale a1 = sampleSale("a1").copyWith({.stockApplied = true});
  const Sale fenced = sampleSale("f1", "0899999999");
  // The array holds a1 with a total of 20, an element that is no sale, a2 without the printed
  // flag, a sale of the fenced shop, and a1 again with a total of 5. Each stands for one rule
  // checked below.
  prefs_.MemoryPreferences::setString(kQueueKey, "[" + a1.toJson().dump() + R"(,{"id":"weird"},)" +
                                                     sampleSale("a2").toJson().dump() + "," + fenced.toJson().dump() +
                                                     "," + a1.copyWith({.total = 5.0}).toJson().dump() + "]");
  const Sale journalled = sampleSale("j1");
  storeJournal(MemorySaleQueue::journalKey(journalled), journalled);

  auto queue = newQueue();
  hydrate(*queue);
  EXPECT_EQ(memoryIds(*queue), (std::vector<std::string>{"a2", "a1", "j1"}));
  // j1 is missing although it is in memory: hydration moves the array into rows but leaves a
  // journalled sale to a later persist.
  EXPECT_EQ(storedIds(), (std::vector<std::string>{"a2", "a1"})) << "a fenced shop gets no row";
  EXPECT_TRUE(storedRow(a2Stored)["receiptPrinted"].get<bool>()) << "a row already stored wins";
  EXPECT_DOUBLE_EQ(storedRow(a1)["total"].get<double>(), 5.0) << "a later element of one key wins";
  EXPECT_TRUE(storedRow(a1)["stockApplied"].get<bool>());
  // Sales that now have rows are taken out of the array, and so is the fenced one. The rest is
  // written back, so nothing unknown is thrown away.
  EXPECT_EQ(*prefs_.getString(kQueueKey), R"([{"id":"weird"}])") << "what is not a sale stays";

  const int writes = static_cast<int>(prefs_.writes.size());
  auto later = newQueue();
  hydrate(*later);
  EXPECT_EQ(memoryIds(*later), (std::vector<std::string>{"a2", "a1", "j1"}));
  // The leftover element does not set off the move again; a second start writes neither rows nor
  // the array.
  EXPECT_EQ(static_cast<int>(prefs_.writes.size()), writes) << "moved once";
}

TEST_F(SaleQueueTest, ArrayThatCannotBeMovedStaysAndItsRowsStayPending) {
  const Sale a1 = sampleSale("a1");
  prefs_.MemoryPreferences::setString(kQueueKey, "[" + a1.toJson().dump() + "]");
  prefs_.refuseSet = kRowPrefix;
  auto queue = newQueue();
  hydrate(*queue);
  EXPECT_TRUE(logger_.contains("sale history migration failed: "));
  EXPECT_EQ(memoryIds(*queue), std::vector<std::string>{"a1"});
  // The array is still the one durable copy of a1, so it may not go while the row is refused.
  // Hydration succeeds all the same, and the sale can be used from memory.
  EXPECT_TRUE(prefs_.containsKey(kQueueKey));

  prefs_.refuseSet.clear();
  auto flushed = queue->flushPersist();
  loop_.runUntilIdle();
  EXPECT_EQ(failureOf(flushed), "ok");
  EXPECT_EQ(storedIds(), std::vector<std::string>{"a1"});
  // The flush stores the row, and the next hydration drops the array. Its key goes altogether
  // because no foreign element is left in it.
  auto later = newQueue();
  hydrate(*later);
  EXPECT_FALSE(prefs_.containsKey(kQueueKey)) << "its rows are durable now";
  EXPECT_EQ(memoryIds(*later), std::vector<std::string>{"a1"});

  // A stored value that is not a list of sales is left as it is.
  for (const char* unreadable : {"{broken", R"({"id":"x"})"}) {
    prefs_.MemoryPreferences::setString(kQueueKey, unreadable);
    auto next = newQueue();
    hydrate(*next);
    EXPECT_EQ(*prefs_.getString(kQueueKey), unreadable);
    EXPECT_EQ(memoryIds(*next), std::vector<std::string>{"a1"});
  }
}

TEST_F(SaleQueueTest, DemoSellerIsPurgedOnlyFromTheDemoShop) {
  // All four sales here have the seller "demo", so the shop decides. The purge covers 0812345678,
  // that code followed by further digits, and store_demo, while 0812223333 keeps its sale.
  const Sale seeded = sampleSale("d1", "0812345678", "demo");
  const Sale daily = sampleSale("d2", "081234567820260301", "demo");
  const Sale realShop = sampleSale("r1", "0812223333", "demo");
  storeRows({seeded, realShop, daily});
  const Sale journalled = sampleSale("d3", "store_demo", "demo");
  storeJournal(MemorySaleQueue::journalKey(journalled), journalled);

  auto queue = newQueue();
  // Starts false, so the later check also fails if no notification comes at all. The listener is
  // added before hydrate to catch the one sent at the end of the load.
  bool hydratedWhenNotified = false;
  auto subscription = queue->listen([&] { hydratedWhenNotified = queue->isHydrated(); });
  // The shop passed in owns none of the sales, so the purge must go by the shop of each sale and
  // not by the one being opened.
  auto done = queue->hydrate("store_live");
  loop_.runUntilIdle();
  ASSERT_EQ(failureOf(done), "ok");
  EXPECT_TRUE(hydratedWhenNotified);
  EXPECT_EQ(memoryIds(*queue), std::vector<std::string>{"r1"});
  EXPECT_EQ(storedIds(), std::vector<std::string>{"r1"}) << "rewritten before the queue reports hydrated";
  EXPECT_FALSE(prefs_.containsKey(MemorySaleQueue::journalKey(journalled)));
}

TEST_F(SaleQueueTest, RefusedRowWriteKeepsChangesPendingUntilAFlushSucceeds) {
  auto queue = newQueue();
  hydrate(*queue);
  queue->enqueue(sampleSale("s1"));
  loop_.runUntilIdle();
  queue->markSynced("s1", "0812223333", sampleSale("s1"));
  prefs_.refuseSet = kRowPrefix;
  auto flushed = queue->flushPersist();
  loop_.runUntilIdle();
  // The text says that saving the sales history on the device failed; it differs from the one for
  // a failed enqueue.
  EXPECT_EQ(failureOf(flushed), "บันทึกประวัติขายในเครื่องไม่สำเร็จ");
  EXPECT_TRUE(logger_.contains("sale history persist failed: บันทึกประวัติขายในเครื่องไม่สำเร็จ"));
  EXPECT_FALSE(storedRow(sampleSale("s1"))["cloudSynced"].get<bool>());

  prefs_.refuseSet.clear();
  // Nothing has changed since the failure. The flush can store cloudSynced only if the failed
  // persist left the row marked as still to be written.
  flushed = queue->flushPersist();
  loop_.runUntilIdle();
  EXPECT_EQ(failureOf(flushed), "ok");
  EXPECT_EQ(storedIds(), std::vector<std::string>{"s1"});
  EXPECT_TRUE(storedRow(sampleSale("s1"))["cloudSynced"].get<bool>());
}

TEST_F(SaleQueueTest, RefusedJournalRemovalFailsAfterTheRowAndNeverDuplicates) {
  // A sale an earlier version left in its journal entry only.
  storeJournal(MemorySaleQueue::journalKey(sampleSale("s1")), sampleSale("s1"));
  auto queue = newQueue();
  hydrate(*queue);
  // Rows are written before journal entries are removed, so this failure leaves the sale in both
  // places. The other order could leave it in neither.
  prefs_.refuseRemove = pref_keys::kSaleJournalV2Prefix;
  auto flushed = queue->flushPersist();
  loop_.runUntilIdle();
  EXPECT_EQ(failureOf(flushed), "ล้างบิลสำรองที่บันทึกแล้วไม่สำเร็จ");
  EXPECT_EQ(storedIds(), std::vector<std::string>{"s1"});
  EXPECT_EQ(prefs_.journalKeys().size(), 1u);

  // A later run ignores the stale entry: the row holds the sale.
  testing::SaleQueueWorld later(temp_.path());
  auto next = later.queue(prefs_, loop_, logger_);
  next->hydrate("0812223333");
  loop_.runUntilIdle();
  EXPECT_EQ(memoryIds(*next), std::vector<std::string>{"s1"});
  prefs_.refuseRemove.clear();
  flushed = next->flushPersist();
  loop_.runUntilIdle();
  EXPECT_EQ(storedIds(), std::vector<std::string>{"s1"});
}

TEST_F(SaleQueueTest, EnqueueFindsTheDurableCopyWithoutWriting) {
  auto writer = newQueue();
  hydrate(*writer);
  writer->enqueue(sampleSale("s1").copyWith({.receiptPrinted = true}));
  auto flushed = writer->flushPersist();
  loop_.runUntilIdle();
  ASSERT_EQ(failureOf(flushed), "ok");
  const size_t writes = prefs_.writes.size();

  // A second queue of the process (another window) gets the same sale.
  auto other = newQueue();
  auto done = other->enqueue(sampleSale("s1"));
  loop_.runUntilIdle();
  EXPECT_EQ(failureOf(done), "ok");
  EXPECT_EQ(prefs_.writes.size(), writes);
  EXPECT_TRUE((*other->rows().find(SaleKey::of(sampleSale("s1"))))->receiptPrinted) << "the durable copy is kept";

  // A sale only in a journal entry is found there too.
  const Sale journalled = sampleSale("j1");
  storeJournal(MemorySaleQueue::journalKey(journalled), journalled);
  // The total of 1 must give way to the 20 in the journal entry. That entry is already durable, so
  // no write is needed.
  done = other->enqueue(journalled.copyWith({.total = 1.0}));
  loop_.runUntilIdle();
  EXPECT_EQ(prefs_.writes.size(), writes);
  EXPECT_DOUBLE_EQ((*other->rows().find(SaleKey::of(journalled)))->total, 20.0);
}

TEST_F(SaleQueueTest, ManyChangedRowsAreWrittenAcrossTurnsOfTheLoop) {
  auto queue = newQueue();
  hydrate(*queue);
  std::vector<Sale> cloud;
  for (int i = 0; i < 300; ++i) cloud.push_back(sampleSale("s" + std::to_string(i)));
  queue->mergeRemoteSales(cloud);
  auto flushed = queue->flushPersist();
  // The loop has not turned since the call, so whatever is stored by now was written during the
  // call, and it must be less than all 300 rows.
  EXPECT_EQ(failureOf(flushed), "pending") << "the persist yields to the loop";
  EXPECT_LT(storedIds().size(), 300u);
  loop_.runUntilIdle();
  EXPECT_EQ(failureOf(flushed), "ok");
  EXPECT_EQ(storedIds().size(), 300u);
  EXPECT_GT(prefs_.transactions, 1) << "not one transaction for everything";

  // Hydration decodes a long history a slice at a time too.
  auto later = newQueue();
  auto hydrated = later->hydrate("0812223333");
  EXPECT_EQ(failureOf(hydrated), "pending");
  loop_.runUntil([&] { return hydrated.isDone(); });
  EXPECT_EQ(failureOf(hydrated), "ok");
  EXPECT_EQ(memoryIds(*later), storedIds());
}

TEST_F(SaleQueueTest, PersistsOfTwoQueuesRunOneAtATime) {
  auto first = newQueue();
  auto second = newQueue();
  hydrate(*first);
  hydrate(*second);
  for (int i = 0; i < 200; ++i) first->enqueue(sampleSale("f" + std::to_string(i)));
  second->enqueue(sampleSale("x1"));
  loop_.runUntilIdle();
  // The first persist yields between its transactions; the second must wait
  // for it.
  auto a = first->flushPersist();
  auto b = second->flushPersist();
  loop_.runUntilIdle();
  EXPECT_EQ(failureOf(a), "ok");
  EXPECT_EQ(failureOf(b), "ok");
  const auto ids = storedIds();
  EXPECT_EQ(ids.size(), 201u);
  // Both queues come from the same world and share its lock, so their commits follow the order of
  // the calls. x1 was enqueued after the 200 others and must be the last row, with none lost or
  // doubled.
  EXPECT_EQ(ids.back(), "x1");
}

}  // namespace
}  // namespace tamberlo
