#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <set>

#include "core/error_text.hpp"
#include "core/pref_keys.hpp"
#include "platform/async/background_work.hpp"
#include "platform/storage/sqlite_preferences.hpp"
#include "tests/features/till/till_sale_world.hpp"
#include "tests/support/sale_queue_world.hpp"
#include "tests/support/sqlite_file_faults.hpp"

namespace tamberlo {
namespace {

using namespace std::chrono_literals;

const std::string kSaleNotStored = "บันทึกบิลในเครื่องไม่สำเร็จ กรุณาตรวจพื้นที่ว่างแล้วลองอีกครั้ง";

// The shop's preferences in a real file, opened over the test kit's file
// layer (a connection keeps the layer it was opened with).
struct ShopPreferencesFile {
  testing::SqliteFileFaults& faults = testing::SqliteFileFaults::installed();
  TempFolder folder;
  MemoryLogger fileLog;
  std::string path = (folder.path() / "preferences.sqlite").string();
  SqlitePreferences file{path, fileLog, std::chrono::seconds(5), {std::string(pref_keys::kSaleRowPrefix)}};
};

std::string outcomeOf(const Future<Sale>& sale) {
  if (!sale.isDone()) return "still running";
  return sale.hasError() ? errorText(sale.exception()) : "completed";
}

// The till's sale road over that file: each refusal of the disk is told
// with its message and keeps the cart; once the disk heals, every sale the
// till acknowledged is in the file exactly once.
class TillSaleDiskFaultsTest : public ::testing::Test, public ShopPreferencesFile, public testing::TillSaleWorld {
 protected:
  TillSaleDiskFaultsTest() : TillSaleWorld(file) {}
  void SetUp() override { drain(Future<void>(hub.saleQueueProvider().hydrate(kShop))); }
  void TearDown() override { faults.heal(); }

  // Moves virtual time on, and lets the file's workers answer, until done.
  template <class T>
  const Future<T>& drain(const Future<T>& future, std::chrono::milliseconds limit = 5s) {
    for (auto spent = 0ms; spent < limit && !future.isDone(); spent += 10ms) {
      world.loop.advance(10ms);
      waitForBackgroundWork(&world.loop);
    }
    return future;
  }
  void runFor(std::chrono::milliseconds time) {
    for (auto spent = 0ms; spent < time; spent += 50ms) {
      world.loop.advance(50ms);
      waitForBackgroundWork(&world.loop);
    }
  }
  // The sales as a fresh start reads them from the file.
  std::vector<SaleRow> storedAfterRestart() {
    MemoryLogger log;
    SqlitePreferences reopened(path, log, std::chrono::seconds(5), {std::string(pref_keys::kSaleRowPrefix)});
    testing::SaleQueueWorld restart(folder.path() / "restart");
    auto queue = restart.queue(reopened, world.loop, log);
    drain(Future<void>(queue->hydrate(kShop)));
    return queue->all();
  }
  static std::multiset<std::string> idsOf(const std::vector<SaleRow>& rows) {
    std::multiset<std::string> ids;
    for (const auto& row : rows) ids.insert(row->id);
    return ids;
  }

  testing::HealSqliteFilesOnExit heal;
};

TEST_F(TillSaleDiskFaultsTest, ARefusedStoreKeepsTheCartAndTheNextTryIsStoredOnce) {
  for (int code : {SQLITE_FULL, SQLITE_IOERR_WRITE}) {
    SCOPED_TRACE(code);
    cart().scanOrAdd("8850001");
    cart().scanOrAdd("8850002");
    const CartState before = state();
    faults.failEveryWrite(path, code);
    const auto refused = drain(pay({cash(275)}));
    faults.heal();
    EXPECT_EQ(outcomeOf(refused), kSaleNotStored);
    EXPECT_TRUE(state() == before) << "the cart stays for another try";
    cart().setPaymentOpen(false);
  }
  EXPECT_TRUE(queued().empty());
  EXPECT_DOUBLE_EQ(hub.stockLedgerProvider().of("p_rice"), 0) << "a refused sale takes no stock";

  const auto stored = drain(pay({cash(275)}));
  ASSERT_EQ(outcomeOf(stored), "completed");
  EXPECT_DOUBLE_EQ(hub.stockLedgerProvider().of("p_rice"), -2) << "the rice of both tries' scans";
  runFor(3s);
  EXPECT_DOUBLE_EQ(hub.stockLedgerProvider().of("p_rice"), -2) << "taken once";
  EXPECT_EQ(idsOf(storedAfterRestart()), std::multiset<std::string>{stored.get().id});
}

// The receipt counter goes to disk in the sale row's own commit: a refusal
// of that one write stops the sale as a refused sale does, and its number,
// which a coupon issued for the sale may carry, is never given again.
TEST_F(TillSaleDiskFaultsTest, ARefusedReceiptCounterStopsTheSale) {
  cart().scanOrAdd("8850001");
  cart().scanOrAdd("8850002");
  const CartState before = state();
  faults.failNextWrite(path, SQLITE_FULL);
  const auto refused = drain(pay({cash(275)}));
  EXPECT_EQ(outcomeOf(refused), kSaleNotStored);
  EXPECT_TRUE(state() == before) << "the cart stays for another try";
  EXPECT_TRUE(queued().empty());
  cart().setPaymentOpen(false);

  const auto stored = drain(pay({cash(275)}));
  ASSERT_EQ(outcomeOf(stored), "completed");
  runFor(3s);
  const auto rows = storedAfterRestart();
  ASSERT_EQ(idsOf(rows), std::multiset<std::string>{stored.get().id});
  EXPECT_TRUE(rows[0]->receiptNo.ends_with("0002")) << rows[0]->receiptNo;
}

// The disk fills after the sale was acknowledged: the post-payment stages
// fail and are retried, and once there is room the sale is stored once,
// its stock applied.
TEST_F(TillSaleDiskFaultsTest, AStoreThatFailsAfterTheAcknowledgementLosesAndDoublesNothing) {
  const auto first = drain(sell({cash(275)}));
  ASSERT_EQ(outcomeOf(first), "completed");
  faults.failEveryWrite(path, SQLITE_FULL);
  runFor(3s);
  const auto refused = drain(sell({cash(275)}));
  EXPECT_EQ(outcomeOf(refused), kSaleNotStored);
  EXPECT_EQ(state().lines.size(), 2u);
  EXPECT_GT(faults.refusedWrites(), 0);
  faults.heal();
  cart().setPaymentOpen(false);
  const auto second = drain(pay({cash(275)}));
  ASSERT_EQ(outcomeOf(second), "completed");
  runFor(5s);

  const auto rows = storedAfterRestart();
  EXPECT_EQ(idsOf(rows), (std::multiset<std::string>{first.get().id, second.get().id}));
  for (const auto& row : rows) EXPECT_TRUE(row->stockApplied) << row->id;
}

// A void the disk refuses leaves the bill active and says so; healed, the
// void is stored once.
TEST_F(TillSaleDiskFaultsTest, ARefusedVoidLeavesTheBillActiveUntilTheDiskHeals) {
  const auto sale = drain(sell({cash(275)}));
  ASSERT_EQ(outcomeOf(sale), "completed");
  runFor(2s);
  const std::string id = sale.get().id;

  faults.failEveryWrite(path, SQLITE_FULL);
  const auto refused = drain(hub.saleQueueProvider().voidSale(id, kShop, "ลูกค้ายกเลิก"));
  faults.heal();
  ASSERT_TRUE(refused.isDone());
  EXPECT_TRUE(refused.hasError());
  EXPECT_EQ(hub.saleQueueProvider().get(id, kShop)->status, SaleStatus::active);
  EXPECT_EQ(storedAfterRestart().at(0)->status, SaleStatus::active);

  const auto voided = drain(hub.saleQueueProvider().voidSale(id, kShop, "ลูกค้ายกเลิก"));
  ASSERT_TRUE(voided.isDone());
  ASSERT_FALSE(voided.hasError()) << errorText(voided.exception());
  runFor(2s);
  const auto rows = storedAfterRestart();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0]->status, SaleStatus::voided);
}

}  // namespace
}  // namespace tamberlo
