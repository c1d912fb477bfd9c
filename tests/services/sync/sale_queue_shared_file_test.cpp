#include <gtest/gtest.h>

#include "core/pref_keys.hpp"
#include "platform/async/manual_scheduler.hpp"
#include "platform/log/memory_logger.hpp"
#include "platform/storage/sqlite_preferences.hpp"
#include "services/sync/sale_queue.hpp"
#include "services/sync/stored_sale.hpp"
#include "tests/support/sale_queue_world.hpp"
#include "tests/support/temp_folder.hpp"

namespace tamberlo {
namespace {

using testing::sampleSale;

// A queue whose row operations the test drives, as the edits built on the
// queue do.
class DrivenQueue : public MemorySaleQueue {
 public:
  using MemorySaleQueue::MemorySaleQueue;

  void change(const Sale& sale) {
    put(std::make_shared<const Sale>(sale), {});
    schedulePersist();
  }
  void drop(const Sale& sale) {
    remove(SaleKey::of(sale));
    schedulePersist();
  }
  const Sale& row(const Sale& sale) const { return **rows().find(SaleKey::of(sale)); }
};

// One program on one SQLite file: its own connection, history lock and loop.
struct Program {
  Program(const std::filesystem::path& folder, MemoryLogger& logger)
      : prefs((folder / "prefs.sqlite").string(), logger, std::chrono::seconds(5),
              {std::string(pref_keys::kSaleRowPrefix)}),
        world(folder),
        queue(prefs, world.fence, loop, world.clock, logger, world.history) {}

  void settle(Future<void> future) {
    loop.runUntilIdle();
    ASSERT_TRUE(future.isDone() && !future.hasError());
  }

  SqlitePreferences prefs;
  ManualScheduler loop;
  testing::SaleQueueWorld world;
  DrivenQueue queue;
};

TEST(SaleQueueSharedFileTest, TwoProgramsMergeRowByRow) {
  TempFolder temp;
  MemoryLogger logger;
  Program a(temp.path(), logger);
  a.settle(a.queue.hydrate("0812223333"));
  const Sale s1 = sampleSale("s1");
  const Sale s2 = sampleSale("s2");
  const Sale s3 = sampleSale("s3");
  for (const Sale& sale : {s1, s2, s3}) a.settle(a.queue.enqueue(sale));
  a.settle(a.queue.flushPersist());

  Program b(temp.path(), logger);
  b.settle(b.queue.hydrate("0812223333"));
  ASSERT_EQ(b.queue.rows().size(), 3u);

  // Flags only rise: each program sets its own flag on its own copy.
  a.queue.change(s1.copyWith({.stockApplied = true}));
  a.settle(a.queue.flushPersist());
  b.queue.change(s1.copyWith({.receiptPrinted = true}));
  b.settle(b.queue.flushPersist());
  const SaleRow stored = b.queue.storedRows().read(SaleKey::of(s1)).sale;
  ASSERT_TRUE(stored);
  EXPECT_TRUE(stored->stockApplied) << "B's older copy does not clear A's flag";
  EXPECT_TRUE(stored->receiptPrinted);
  EXPECT_TRUE(b.queue.row(s1).stockApplied) << "memory takes the merged flags";

  // A row removed by one program is not brought back by the other's flag.
  a.queue.drop(s2);
  a.settle(a.queue.flushPersist());
  b.queue.change(s2.copyWith({.cloudSynced = true}));
  b.settle(b.queue.flushPersist());
  EXPECT_FALSE(b.queue.storedRows().read(SaleKey::of(s2)).present);

  // A row that no longer reads as a sale survives the other's write.
  const std::string s3Key = SaleRowStore::keyFor(SaleKey::of(s3));
  ASSERT_TRUE(a.prefs.setString(s3Key, R"({"id":"s3","note":"from a newer program"})"));
  b.queue.change(s3.copyWith({.stockApplied = true}));
  b.settle(b.queue.flushPersist());
  b.prefs.reload();
  EXPECT_EQ(b.prefs.getString(s3Key), R"({"id":"s3","note":"from a newer program"})");

  // Content changed by one program and a flag-only change by the other: the
  // content stays, and so does its upload state.
  a.queue.change(b.queue.row(s1).copyWith({.status = SaleStatus::voided, .cloudSynced = false}));
  a.settle(a.queue.flushPersist());
  b.queue.change(b.queue.row(s1).copyWith({.cloudSynced = true}));
  b.settle(b.queue.flushPersist());
  const SaleRow voided = a.queue.storedRows().read(SaleKey::of(s1)).sale;
  ASSERT_TRUE(voided);
  EXPECT_EQ(voided->status, SaleStatus::voided);
  EXPECT_FALSE(voided->cloudSynced);
}

// A change that only turns a printed or synced mark on waits for the next
// write of the file, and reaches it at close when none comes; the other
// program's change meanwhile is not undone by it.
TEST(SaleQueueSharedFileTest, AMarkOnlyChangeRidesWithTheNextWrite) {
  TempFolder temp;
  MemoryLogger logger;
  const Sale s1 = sampleSale("s1");
  const Sale s2 = sampleSale("s2");
  const Sale s3 = sampleSale("s3");
  auto storedRow = [&](const Sale& sale) {
    SqlitePreferences reader((temp.path() / "prefs.sqlite").string(), logger);
    return decodeStoredSale(reader.getString(SaleRowStore::keyFor(SaleKey::of(sale))).value_or(""));
  };
  {
    Program a(temp.path(), logger);
    a.settle(a.queue.hydrate("0812223333"));
    for (const Sale& sale : {s1, s3}) a.settle(a.queue.enqueue(sale));
    a.queue.change(s1.copyWith({.cloudSynced = true, .receiptPrinted = true}));
    a.settle(a.queue.flushPersist());
    EXPECT_TRUE(a.prefs.hasStaged());
    ASSERT_TRUE(storedRow(s1));
    EXPECT_FALSE(storedRow(s1)->cloudSynced) << "no commit of its own";
    {
      // A start from the file as a kill leaves it: the sale is there and
      // waits for its upload again.
      Program restarted(temp.path(), logger);
      restarted.settle(restarted.queue.hydrate("0812223333"));
      const SaleRow row = restarted.queue.get("s1", "0812223333");
      ASSERT_TRUE(row);
      EXPECT_FALSE(row->cloudSynced);
      EXPECT_EQ(restarted.queue.pendingCount(), 2);
    }
    a.settle(a.queue.enqueue(s2));
    EXPECT_TRUE(storedRow(s1)->cloudSynced);
    EXPECT_TRUE(storedRow(s1)->receiptPrinted);

    a.queue.change(s3.copyWith({.cloudSynced = true}));
    a.settle(a.queue.flushPersist());
    Program b(temp.path(), logger);
    b.settle(b.queue.hydrate("0812223333"));
    b.queue.change(b.queue.row(s3).copyWith({.status = SaleStatus::voided}));
    b.settle(b.queue.flushPersist());
    a.queue.change(s2.copyWith({.receiptPrinted = true}));
    a.settle(a.queue.flushPersist());
  }
  ASSERT_TRUE(storedRow(s3));
  EXPECT_EQ(storedRow(s3)->status, SaleStatus::voided) << "the other program's void stays";
  EXPECT_TRUE(storedRow(s2)->receiptPrinted) << "stored at close";
}

// Read and decoded on worker threads straight from the file, in parts: every
// row once, in store order, an unreadable and a misfiled row left out.
TEST(SaleQueueSharedFileTest, LongHistoryIsReadInStoreOrder) {
  TempFolder temp;
  MemoryLogger logger;
  std::vector<std::string> expected;
  {
    Program writer(temp.path(), logger);
    std::vector<std::pair<std::string, std::string>> rows;
    for (int i = 0; i < 1500; ++i) {
      const Sale sale = sampleSale("s" + std::to_string(i));
      rows.emplace_back(SaleRowStore::keyFor(SaleKey::of(sale)), sale.toJson().dump());
      expected.push_back(sale.id);
      if (i == 700) {
        rows.emplace_back(SaleRowStore::keyFor(SaleKey::of(sampleSale("u1"))), "{");
        rows.emplace_back(SaleRowStore::keyFor(SaleKey::of(sampleSale("m1"))), sampleSale("other").toJson().dump());
      }
    }
    ASSERT_TRUE(writer.prefs.setStrings(rows));
    // A stored row changed later keeps its place.
    ASSERT_TRUE(
        writer.prefs.setString(rows[3].first, sampleSale("s3").copyWith({.stockApplied = true}).toJson().dump()));
  }
  Program reader(temp.path(), logger);
  auto hydrated = reader.queue.hydrate("0812223333");
  reader.loop.runUntil([&] { return hydrated.isDone(); });
  ASSERT_TRUE(hydrated.isDone() && !hydrated.hasError());
  std::vector<std::string> ids;
  for (const auto& [key, sale] : reader.queue.rows()) ids.push_back(sale->id);
  EXPECT_EQ(ids, expected);
  EXPECT_TRUE(reader.queue.row(sampleSale("s3")).stockApplied);
}

}  // namespace
}  // namespace tamberlo
