// The bill void and the bill edit of the sale detail page across a restart:
// the stock levels they move are in the preferences file, as the stored
// levels that the next start lays over the catalogue.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>
#include <optional>

#include "core/pref_keys.hpp"
#include "features/till/history/cancel_reason_dialog.hpp"
#include "platform/storage/sqlite_preferences.hpp"
#include "services/stock_levels/stock_level_store.hpp"
#include "services/sync/sale_queue.hpp"
#include "tests/features/till/sales_history_world.hpp"
#include "tests/support/temp_folder.hpp"

namespace tamberlo {
namespace {

using namespace std::chrono_literals;
using testing::SalesHistoryWorld;

constexpr const char* kBillStockProduct = "p_water";

// One start of the program over the file: the hub and the till, whose
// history opens the bill's detail. The world's water product has 5 in
// stock, its bill takes 2 off.
struct HistoryStart {
  explicit HistoryStart(const std::string& file) : prefs(file, fileLog), world({1280, 800}, &prefs) {}
  ManualScheduler& loop() { return world.harness.scheduler(); }
  double shownStock() { return world.hub.catalog.catalogIndexProvider().byId(kBillStockProduct)->stock; }

  MemoryLogger fileLog;
  SqlitePreferences prefs;
  SalesHistoryWorld world;
};

// What the next start reads from the file: the stored level and the bill.
struct StoredAfterRestart {
  std::optional<double> level;
  SaleRow bill;
};

StoredAfterRestart readAfterRestart(const std::string& file) {
  MemoryLogger logger;
  SqlitePreferences prefs(file, logger);
  testing::OpenFence fence;
  ManualScheduler loop;
  FixedClock clock(DateTime::utc(2026, 3, 5, 4, 0, 0));
  StockLevelStore levels(prefs, loop, clock);
  Future<std::shared_ptr<const StoredStockLevels>> loaded = levels.load(SalesHistoryWorld::kShop);
  EXPECT_TRUE(loop.runUntil([&] { return loaded.isDone(); }, 10s));
  StoredAfterRestart stored;
  const auto level = loaded.get()->find(kBillStockProduct);
  if (level != loaded.get()->end()) stored.level = level->second.level;
  SaleHistoryLock history;
  MemorySaleQueue queue(prefs, fence.fence, loop, clock, logger, history);
  Future<void> hydrated = queue.hydrate(SalesHistoryWorld::kShop);
  EXPECT_TRUE(loop.runUntil([&] { return hydrated.isDone(); }, 10s));
  stored.bill = queue.get("s1", SalesHistoryWorld::kShop);
  return stored;
}

TEST(BillStockRestartTest, AVoidFromTheDetailPageKeepsItsGoodsBackAfterARestart) {
  TempFolder folder;
  const std::string file = (folder.path() / "prefs.sqlite").string();
  {
    HistoryStart start(file);
    SalesHistoryWorld& world = start.world;
    world.add(world.bill("s1", 20));
    ASSERT_TRUE(world.openRow(world.openHistory(), 0));
    world.click("sale-manage-bill");
    world.click("bill-void-all");
    auto* dialog = world.harness.window().findChild<CancelReasonDialog*>();
    ASSERT_TRUE(dialog);
    dialog->chooseReason(0);
    world.harness.settle();
    world.click("cancel-reason-confirm");
    ASSERT_TRUE(start.loop().runUntil([&] { return start.shownStock() == 7; }, 10s));
    EXPECT_EQ(world.hub.stockLedgerProvider().of(kBillStockProduct), 7);
  }
  const StoredAfterRestart stored = readAfterRestart(file);
  ASSERT_TRUE(stored.bill);
  EXPECT_EQ(stored.bill->status, SaleStatus::voided);
  EXPECT_EQ(stored.level, std::optional<double>(7)) << "the goods put back are in the stored level";
}

TEST(BillStockRestartTest, ABillEditFromTheDetailPageKeepsItsLineDeltaAfterARestart) {
  TempFolder folder;
  const std::string file = (folder.path() / "prefs.sqlite").string();
  {
    HistoryStart start(file);
    SalesHistoryWorld& world = start.world;
    world.add(world.bill("s1", 20));
    ASSERT_TRUE(world.openRow(world.openHistory(), 0));
    world.click("sale-manage-bill");
    world.click("bill-edit-toggle");
    QLineEdit* qty = nullptr;
    for (QLineEdit* field : world.harness.window().findChildren<QLineEdit*>()) {
      if (field->objectName().startsWith("bill-qty-")) qty = field;
    }
    ASSERT_TRUE(qty);
    qty->selectAll();
    QTest::keyClicks(qty, "3");
    world.click("bill-save-edits");
    ASSERT_TRUE(start.loop().runUntil([&] { return start.shownStock() == 4; }, 10s));
  }
  const StoredAfterRestart stored = readAfterRestart(file);
  ASSERT_TRUE(stored.bill);
  EXPECT_EQ(stored.bill->lines[0].qty, 3);
  EXPECT_EQ(stored.level, std::optional<double>(4)) << "the one more sold is off the stored level";
}

}  // namespace
}  // namespace tamberlo
