#include <gtest/gtest.h>
#include <sqlite3.h>

#include <memory>

#include "core/storage/account_deletion_local_cleanup.hpp"
#include "platform/log/memory_logger.hpp"
#include "platform/storage/memory_preferences.hpp"
#include "services/catalog/patches/product_patch_application.hpp"
#include "tests/services/catalog/stock_till_device.hpp"
#include "tests/support/store_world.hpp"
#include "tests/support/temp_folder.hpp"

namespace tamberlo {
namespace {

using testing::stockedProduct;
using testing::stockSale;
using testing::StockTillDevice;

constexpr const char* kRice = "p_rice";

// One shop's till over one preferences file, started and restarted.
class StockLevelRestartTest : public ::testing::Test {
 protected:
  StockLevelRestartTest() {
    ProductPatchSet set;
    set.assign(kRice, stockedProduct(kRice, 10).toJson());
    set.assign("p_salt", stockedProduct("p_salt", 4).toJson());
    StockTillDevice first(temp.path(), loop, cloud, clock);
    EXPECT_TRUE(first.preferences->setString(ShopProductPatchStore::keyOf(StockTillDevice::kShop), set.encode()));
  }

  // With `noWaitForLocks` the device's commits fail at once while another
  // connection holds the file's write lock.
  StockTillDevice& restart(bool noWaitForLocks = false) {
    device.reset();
    clock.advance(std::chrono::minutes(1));
    std::unique_ptr<SqlitePreferences> file;
    if (noWaitForLocks) {
      file = std::make_unique<SqlitePreferences>(StockTillDevice::databaseIn(temp.path()).string(), fileLogger,
                                                 std::chrono::milliseconds(0),
                                                 std::vector<std::string>{std::string(pref_keys::kSaleRowPrefix)});
    }
    device = std::make_unique<StockTillDevice>(temp.path(), loop, cloud, clock, std::move(file));
    EXPECT_TRUE(device->start());
    return *device;
  }
  template <class T>
  void settle(const Future<T>& future) {
    ASSERT_TRUE(testing::advanceUntilDone(loop, future));
    future.get();
  }
  void sell(const Sale& sale) {
    settle(device->sell(sale));
    // The stock stage runs 50 ms after the payment.
    ASSERT_TRUE(testing::advanceUntil(loop, [&] {
      const SaleRow row = device->queue.get(sale.id, sale.storeId);
      return row && row->stockApplied;
    }));
    settle(device->queue.flushPersist());
  }
  bool rowStored(const std::string& productId) {
    return device->preferences->containsKey(StockLevelStore::keyFor(StockTillDevice::kShop, productId));
  }

  TempFolder temp;
  MemoryLogger fileLogger;
  ManualScheduler loop;
  FixedClock clock{DateTime::local(2026, 3, 10, 9, 0, 0)};
  EmbeddedCloudStore cloud{loop};
  std::unique_ptr<StockTillDevice> device;
};

TEST_F(StockLevelRestartTest, ASaleIsStillTakenOffAfterARestartAndAVoidAfterItPutsItBack) {
  restart();
  EXPECT_EQ(device->shown(kRice), 10);
  const Sale sale = stockSale("s1", kRice, 2);
  sell(sale);
  EXPECT_EQ(device->shown(kRice), 8);
  EXPECT_TRUE(rowStored(kRice));
  EXPECT_FALSE(rowStored("p_salt")) << "a sale writes only its own products' rows";

  restart();
  EXPECT_EQ(device->shown(kRice), 8) << "the stored level, not the patch's";
  EXPECT_EQ(device->shown("p_salt"), 4);

  // The bill void of the sales history puts the quantities back.
  Future<SaleRow> voided = device->queue.voidSale(sale.id, sale.storeId, "ลูกค้ายกเลิก");
  settle(voided);
  const auto changed = device->ledger.reverseSale(*voided.get());
  settle(device->levels.store(StockTillDevice::kShop, changed, device->ledger));
  settle(device->queue.flushPersist());

  restart();
  EXPECT_EQ(device->shown(kRice), 10);
}

TEST_F(StockLevelRestartTest, AStockEditAfterASaleDropsTheStoredLevelInTheCommitOfItsPatch) {
  restart();
  sell(stockSale("s1", kRice, 2));
  ASSERT_TRUE(rowStored(kRice));

  // The product editor's stock edit: the patch carries the level it sets.
  Product edited = *device->catalog.catalogIndexProvider().byId(kRice);
  settle(device->patches.upsert(StockTillDevice::kShop, edited.copyWith({.stock = 20.0}), true));
  EXPECT_FALSE(rowStored(kRice));

  restart();
  EXPECT_EQ(device->shown(kRice), 20);
}

TEST_F(StockLevelRestartTest, AWithdrawalIsKeptAcrossARestart) {
  restart();
  // The withdrawal page corrects the level with the ledger's set.
  device->ledger.set(kRice, device->ledger.of(kRice) - 3);
  settle(device->levels.store(StockTillDevice::kShop, {kRice}, device->ledger));

  restart();
  EXPECT_EQ(device->shown(kRice), 7);
}

TEST_F(StockLevelRestartTest, ASaleTheKillLeftUnmarkedIsTakenOffOnceAtTheNextStart) {
  restart();
  // Stored, but killed before its stock stage ran.
  settle(device->queue.enqueue(stockSale("s1", kRice, 2)));
  settle(device->queue.flushPersist());

  restart();
  EXPECT_EQ(device->shown(kRice), 8);
  restart();
  EXPECT_EQ(device->shown(kRice), 8) << "applied once, not at every start";
}

// Another program holding the file's write lock, as a stuck or slow writer does.
class HeldWriteLock {
 public:
  explicit HeldWriteLock(const std::filesystem::path& file) {
    EXPECT_EQ(sqlite3_open(file.c_str(), &db_), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  }
  ~HeldWriteLock() {
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(db_);
  }

 private:
  sqlite3* db_ = nullptr;
};

// A sale's mark that storage refused is never stored without its levels:
// stored later, it comes with the levels as they are then; killed before
// that, the next start takes the sale off once.
TEST_F(StockLevelRestartTest, AMarkStorageRefusedIsStoredOnlyWithItsLevels) {
  for (const bool storedBeforeTheRestart : {true, false}) {
    SCOPED_TRACE(storedBeforeTheRestart);
    restart(true);
    const std::string id = storedBeforeTheRestart ? "s_stored" : "s_killed";
    const Sale sale = stockSale(id, kRice, 2);
    const double before = device->shown(kRice);
    settle(device->sell(sale));
    {
      HeldWriteLock lock(StockTillDevice::databaseIn(temp.path()));
      // The stage's commit refused, the till shows the sale taken off.
      ASSERT_TRUE(testing::advanceUntil(loop, [&] { return device->shown(kRice) == before - 2; }));
      // The stage's retries and the debounced persist, refused too.
      loop.advance(std::chrono::seconds(5));
      EXPECT_TRUE(device->queue.get(sale.id, sale.storeId)->stockApplied) << "not applied twice";
      Future<void> flushed = device->queue.flushPersist();
      ASSERT_TRUE(testing::advanceUntilDone(loop, flushed));
      EXPECT_TRUE(flushed.hasError()) << "the mark is not durable yet";
    }
    if (storedBeforeTheRestart) settle(device->queue.flushPersist());

    restart();
    EXPECT_EQ(device->shown(kRice), before - 2) << "taken off once";
    const SaleRow row = device->queue.get(sale.id, sale.storeId);
    ASSERT_TRUE(row);
    EXPECT_TRUE(row->stockApplied);
  }
}

// A stored level stands over the stock a patch sets only when it is newer;
// over a product the patch does not set the stock of, it always stands.
TEST(StoredStockLevelRuleTest, TheNewerOfTheRowAndThePatchGivesTheLevel) {
  const DateTime patchTime = DateTime::utc(2026, 3, 5, 0, 0, 0);
  struct Case {
    const char* name;
    DateTime rowAt;
    bool managed;
    bool inIndex;
    double expected;
  };
  const Case cases[] = {
      {"row after the patch", patchTime.add(std::chrono::seconds(1)), false, false, 8},
      {"row at the patch's time", patchTime, false, false, 10},
      {"row before the patch", patchTime.subtract(std::chrono::hours(1)), false, false, 10},
      {"shared stock, row newer", patchTime.add(std::chrono::seconds(1)), true, true, 8},
      {"shared stock, row older", patchTime.subtract(std::chrono::hours(1)), true, true, 10},
      {"seed product, patch without shared stock", patchTime.subtract(std::chrono::hours(1)), false, true, 3},
  };
  for (const Case& c : cases) {
    Product product = stockedProduct(kRice, 10);
    product.updatedAt = patchTime;
    ProductPatch patch = product.toJson();
    if (c.managed) patch["stockManaged"] = true;
    ProductPatchSet set;
    set.assign(kRice, patch);
    const StoredStockLevels levels = {{kRice, StoredStockLevel{8, c.rowAt}}};
    CatalogIndex index;
    if (c.inIndex) index.upsert(product.copyWith({.stock = 3.0}));
    PatchApplication result;
    for (const PreparedPatch& prepared : preparePatches(set, StockTillDevice::kShop, nullptr, levels)) {
      applyPreparedPatch(index, prepared, result);
    }
    ASSERT_TRUE(index.byId(kRice)) << c.name;
    EXPECT_EQ(index.byId(kRice)->stock, c.expected) << c.name;
    if (!c.inIndex || c.managed) {
      ASSERT_EQ(result.stockLevels.size(), 1u) << c.name;
      EXPECT_EQ(result.stockLevels.front().second, c.expected) << c.name << ": the ledger gets the same";
    }
  }
}

TEST(StoredStockLevelRuleTest, RowsFiledUnderAnotherKeyOrShopOrUnreadableAreLeftOut) {
  const std::string shop = StockTillDevice::kShop;
  const std::string good = R"({"storeId":"0891112222","productId":"p_a","stock":2.5,"at":"2026-03-10T02:00:00.000Z"})";
  const StockLevelStore::Texts rows = {
      {StockLevelStore::keyFor(shop, "p_a"), good},
      {StockLevelStore::keyFor(shop, "p_b"), good},  // names another product
      {StockLevelStore::keyFor("0899999999", "p_a"), good},
      {StockLevelStore::keyFor(shop, "p_c"),
       R"({"storeId":"0891112222","productId":"p_c","stock":"many","at":"2026-03-10T02:00:00.000Z"})"},
      {StockLevelStore::keyFor(shop, "p_d"), "not json"},
  };
  const StoredStockLevels levels = StockLevelStore::decode(shop, rows);
  ASSERT_EQ(levels.size(), 1u);
  EXPECT_EQ(levels.at("p_a").level, 2.5);
  EXPECT_TRUE(levels.at("p_a").at.isAtSameMomentAs(DateTime::utc(2026, 3, 10, 2, 0, 0)));
}

TEST(StoredStockLevelRuleTest, ADeletedShopsRowsAreInItsCleanUpPlanAndAnotherShopsStay) {
  StockLedger ledger;
  ledger.set("p_a", 4);
  FixedClock clock(DateTime::local(2026, 3, 10, 9, 0, 0));
  testing::AccountDeletionFenceWorld fence;
  MemoryPreferences preferences;
  ManualScheduler loop;
  StockLevelStore store(preferences, fence.fence, loop, clock);
  PreferenceSnapshot snapshot;
  for (const char* shop : {"0891112222", "0899999999"}) {
    for (auto& [key, text] : store.rowsFor(shop, {"p_a"}, ledger)) snapshot.emplace_back(key, text);
  }
  const CleanupPlan plan = AccountDeletionLocalCleanup::plan(snapshot, {"0891112222"}, "local-device:0891112222");
  EXPECT_TRUE(plan.find(StockLevelStore::keyFor("0891112222", "p_a")));
  EXPECT_FALSE(plan.find(StockLevelStore::keyFor("0899999999", "p_a")));
}

}  // namespace
}  // namespace tamberlo
