#include <gtest/gtest.h>
#include <sqlite3.h>

#include <memory>

#include "core/storage/account_deletion_local_cleanup.hpp"
#include "platform/log/memory_logger.hpp"
#include "platform/storage/memory_preferences.hpp"
#include "services/catalog/inventory_alerts.hpp"
#include "services/catalog/product_patch_application.hpp"
#include "services/stock/stock_withdraw_service.hpp"
#include "services/sync/bill_stock_change.hpp"
#include "tests/services/catalog/stock_till_device.hpp"
#include "tests/support/recording_notification_log.hpp"
#include "tests/support/temp_folder.hpp"

namespace tamberlo {
namespace {

using testing::stockedProduct;
using testing::stockSale;
using testing::StockTillDevice;

constexpr const char* kRice = "p_rice";
constexpr const char* kIce = "p_ice";
constexpr const char* kWater = "p_water600";
constexpr const char* kBag = "p_bag";  // counts no stock

// One of each product, as the cashier sells them.
Sale twoLineSale(const std::string& id, const std::string& first, const std::string& second) {
  Sale sale = stockSale(id, first, 1);
  CartLine line = sale.lines.front();
  line.productId = second;
  sale.lines.push_back(line);
  return sale;
}

// One shop's till over one preferences file, started and restarted.
class StockLevelRestartTest : public ::testing::Test {
 protected:
  StockLevelRestartTest() {
    ProductPatchSet set;
    set.assign(kRice, stockedProduct(kRice, 10).toJson());
    set.assign("p_salt", stockedProduct("p_salt", 4).toJson());
    set.assign(kIce, stockedProduct(kIce, 210).copyWith({.name = "น้ำแข็ง"}).toJson());
    set.assign(kWater, stockedProduct(kWater, 200).copyWith({.name = "น้ำดื่ม 600ml"}).toJson());
    set.assign(kBag, stockedProduct(kBag, 50).copyWith({.trackStock = false}).toJson());
    StockTillDevice first(temp.path(), loop, cloud, clock);
    EXPECT_TRUE(first.preferences->setString(ShopProductPatchStore::keyOf(StockTillDevice::kShop), set.encode()));
  }

  // With `noWaitForLocks` the device's commits fail at once while another
  // connection holds the file's write lock.
  StockTillDevice& restart(bool noWaitForLocks = false) {
    // A product save answers once stored and pushes on by itself: the
    // device closes after that push, as the program would, not under it.
    if (device) EXPECT_TRUE(testing::advanceUntilDone(loop, device->patches.pushToCloud(shop)));
    device.reset();
    clock.advance(std::chrono::minutes(1));
    std::unique_ptr<SqlitePreferences> file;
    if (noWaitForLocks) {
      file = std::make_unique<SqlitePreferences>(StockTillDevice::databaseIn(temp.path()).string(), fileLogger,
                                                 std::chrono::milliseconds(0),
                                                 std::vector<std::string>{std::string(pref_keys::kSaleRowPrefix)});
    }
    device = std::make_unique<StockTillDevice>(temp.path(), loop, cloud, clock, std::move(file), shop);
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
  // The bill void of the sales history, as it stores the bill and its stock.
  BillStockChange voidBill(const Sale& sale) {
    Future<BillStockChange> voided =
        voidBillWithStock(device->queue, device->ledger, device->levels, sale.id, sale.storeId, "ลูกค้ายกเลิก");
    EXPECT_TRUE(testing::advanceUntilDone(loop, voided));
    const BillStockChange change = voided.get();
    device->writeBack(change.changed);
    return change;
  }
  // The saved correction of the bill detail: the bill as stored with new quantities.
  BillStockChange editBill(const Sale& sale, const std::vector<double>& quantities) {
    const SaleRow stored = device->queue.get(sale.id, sale.storeId);
    EXPECT_TRUE(stored);
    Sale edited = *stored;
    for (size_t i = 0; i < quantities.size() && i < edited.lines.size(); ++i) edited.lines[i].qty = quantities[i];
    edited.cloudSynced = false;
    Future<BillStockChange> saved = editBillWithStock(device->queue, device->ledger, device->levels, edited);
    EXPECT_TRUE(testing::advanceUntilDone(loop, saved));
    const BillStockChange change = saved.get();
    device->writeBack(change.changed);
    return change;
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
  std::string shop = StockTillDevice::kShop;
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
  voidBill(sale);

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

// The demo seed, not a patch, builds the demo shop's products: its stock
// edit and the sales after it still come back after a restart.
TEST_F(StockLevelRestartTest, ADemoProductsStockEditAndTheSalesAfterItSurviveARestart) {
  shop = std::string(DemoShop::kShopCode);
  restart();
  const Product seeded = device->catalog.catalogIndexProvider().products().front();
  const double seedStock = device->shown(seeded.id);
  ASSERT_GE(seedStock, 0);

  // The product editor's stock edit: the ledger and the patch with its level.
  device->ledger.set(seeded.id, seedStock + 7);
  settle(device->patches.upsert(shop, seeded.copyWith({.stock = seedStock + 7, .updatedAt = clock.now()}), true));
  restart();
  EXPECT_EQ(device->shown(seeded.id), seedStock + 7);

  Sale sale = stockSale("s1", seeded.id, 2);
  sale.storeId = shop;
  sell(sale);
  restart();
  EXPECT_EQ(device->shown(seeded.id), seedStock + 5) << "the sale's stored level, newer than the edit";
}

// A clock that stood still or was set back stamps the sales after a count
// no later than the count: the order of the device's own writes decides.
TEST_F(StockLevelRestartTest, SalesAfterAStockCountStandWhateverTheClockSays) {
  struct Case {
    const char* productId;
    std::chrono::minutes setBack;
  };
  const Case cases[] = {{kRice, std::chrono::minutes(0)}, {"p_salt", std::chrono::minutes(90)}};
  restart();
  for (const Case& c : cases) {
    // The stock count's save: the counted level in the patch, then the ledger.
    const Product counted = *device->catalog.catalogIndexProvider().byId(c.productId);
    settle(device->patches.upsert(shop, counted.copyWith({.stock = 20.0, .updatedAt = clock.now()}), true));
    device->ledger.set(c.productId, 20);
    device->writeBack({c.productId});
    clock.set(clock.now().subtract(c.setBack));
    sell(stockSale(std::string("s_") + c.productId, c.productId, 2));
    ASSERT_EQ(device->shown(c.productId), 18) << c.productId;
  }
  restart();
  for (const Case& c : cases) EXPECT_EQ(device->shown(c.productId), 18) << c.productId;
  restart();
  for (const Case& c : cases) EXPECT_EQ(device->shown(c.productId), 18) << c.productId << ", a second restart";
}

TEST_F(StockLevelRestartTest, AWithdrawalIsKeptAcrossARestart) {
  restart();
  {
    ShopCloudSync sync(device->cloudTill.services());
    StockWithdrawStore withdraws(*device->preferences, device->cloudTill.fence, sync, clock, device->logger);
    testing::RecordingNotificationLog notifications;
    InventoryAlerts alerts({.session = [] { return std::optional<StoreSession>(); },
                            .catalog = [this] { return &device->catalog.catalogIndexProvider(); },
                            .stock = [this] { return &device->ledger; },
                            .notifications = notifications,
                            .preferences = *device->preferences,
                            .fence = device->cloudTill.fence,
                            .clock = clock,
                            .logger = device->logger});
    settle(
        StockWithdrawService({.catalog = device->catalog,
                              .ledger = device->ledger,
                              .levels = device->levels,
                              .withdraws = withdraws,
                              .notifications = notifications,
                              .alerts = alerts})
            .withdraw({.storeId = shop, .lines = {{.productId = kRice, .productName = "ข้าว", .qty = 3}}}, clock.now()));
    EXPECT_EQ(device->shown(kRice), 7);
  }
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

// The case seen in the demo shop: one of each sold, the bill voided, the
// program closed and started: the stored levels are the levels before the
// sale, and they stay so at every later start.
TEST_F(StockLevelRestartTest, AVoidedBillsGoodsAreBackInTheStoredLevelsAfterARestart) {
  restart();
  const Sale sale = twoLineSale("s1", kIce, kWater);
  sell(sale);
  EXPECT_EQ(device->shown(kIce), 209);
  EXPECT_EQ(device->shown(kWater), 199);

  const BillStockChange change = voidBill(sale);
  EXPECT_TRUE(change.made);
  EXPECT_TRUE(change.stockMoved);
  EXPECT_EQ(change.changed, (StockLedger::ChangedIds{kIce, kWater}));
  EXPECT_EQ(device->shown(kIce), 210);
  EXPECT_EQ(device->shown(kWater), 200);

  // No flush and no debounce: the void's own commit stored it all.
  restart();
  EXPECT_EQ(device->shown(kIce), 210);
  EXPECT_EQ(device->shown(kWater), 200);
  const SaleRow row = device->queue.get(sale.id, sale.storeId);
  ASSERT_TRUE(row);
  EXPECT_EQ(row->status, SaleStatus::voided);

  // A void once answered puts nothing back again.
  const BillStockChange again = voidBill(sale);
  EXPECT_FALSE(again.made);
  EXPECT_EQ(device->shown(kIce), 210);
  restart();
  EXPECT_EQ(device->shown(kIce), 210) << "put back once, not at every start";
  EXPECT_EQ(device->shown(kWater), 200);
}

TEST_F(StockLevelRestartTest, OnlyTrackedCatalogueProductsGetStoredLevels) {
  restart();
  Sale sale = stockSale("s1", kRice, 1);
  // A custom-price item, a transfer with its fee, and a product that counts no stock.
  for (const char* id :
       {"custom_1773111600000", "svc_transfer_1773111600000000", "svc_fee_transfer_1773111600000000", kBag}) {
    CartLine line = sale.lines.front();
    line.productId = id;
    sale.lines.push_back(line);
  }
  sell(sale);
  EXPECT_EQ(device->shown(kRice), 9);
  EXPECT_TRUE(rowStored(kRice));
  for (const auto& line : sale.lines) {
    if (line.productId != kRice) EXPECT_FALSE(rowStored(line.productId)) << line.productId;
  }
  EXPECT_EQ(voidBill(sale).changed, StockLedger::ChangedIds{kRice});
  for (const auto& line : sale.lines) {
    if (line.productId != kRice) EXPECT_FALSE(rowStored(line.productId)) << line.productId;
  }

  restart();
  EXPECT_EQ(device->shown(kRice), 10);
  EXPECT_EQ(device->shown(kBag), 50);
}

TEST_F(StockLevelRestartTest, ABillEditsLineDeltaIsKeptInTheStoredLevelsAcrossARestart) {
  restart();
  const Sale sale = twoLineSale("s1", kIce, kWater);
  sell(sale);
  // Three bags of ice instead of one, no water.
  const BillStockChange change = editBill(sale, {3, 0});
  EXPECT_TRUE(change.stockMoved);
  EXPECT_EQ(device->shown(kIce), 207);
  EXPECT_EQ(device->shown(kWater), 200);

  restart();
  EXPECT_EQ(device->shown(kIce), 207);
  EXPECT_EQ(device->shown(kWater), 200);
  const SaleRow row = device->queue.get(sale.id, sale.storeId);
  ASSERT_TRUE(row);
  EXPECT_EQ(row->lines[0].qty, 3);
  EXPECT_TRUE(row->stockApplied);

  // Edited again after the restart, then voided: the stored lines are what goes back.
  editBill(sale, {2, 1});
  EXPECT_EQ(device->shown(kIce), 208);
  EXPECT_EQ(device->shown(kWater), 199);
  restart();
  EXPECT_EQ(device->shown(kIce), 208);
  EXPECT_EQ(device->shown(kWater), 199);
  voidBill(sale);
  restart();
  EXPECT_EQ(device->shown(kIce), 210);
  EXPECT_EQ(device->shown(kWater), 200);
}

// A bill voided or edited before its stock stage ran changes no stock; the
// next start takes off an edited bill's stored lines once and a voided
// bill's none.
TEST_F(StockLevelRestartTest, AVoidOrEditOfABillNotYetTakenOffMovesNoStock) {
  restart();
  const Sale voided = stockSale("s_void", kIce, 1);
  const Sale edited = stockSale("s_edit", kWater, 1);
  settle(device->queue.enqueue(voided));
  settle(device->queue.enqueue(edited));
  EXPECT_FALSE(voidBill(voided).stockMoved);
  EXPECT_FALSE(editBill(edited, {4}).stockMoved);
  EXPECT_EQ(device->shown(kIce), 210);
  EXPECT_EQ(device->shown(kWater), 200);

  restart();
  EXPECT_EQ(device->shown(kIce), 210);
  EXPECT_EQ(device->shown(kWater), 196) << "the edited bill taken off as stored";
  restart();
  EXPECT_EQ(device->shown(kWater), 196);
}

// A kill before the void's or the edit's commit, modelled by storage that
// refuses it: the bill stays as it was with its stock, in memory and after
// the restart; done after the restart, it moves the stock once.
TEST_F(StockLevelRestartTest, AVoidOrEditStorageRefusedLeavesTheBillAndItsStockAsTheyWere) {
  restart(true);
  const Sale sale = twoLineSale("s1", kIce, kWater);
  sell(sale);
  {
    HeldWriteLock lock(StockTillDevice::databaseIn(temp.path()));
    Future<BillStockChange> voided =
        voidBillWithStock(device->queue, device->ledger, device->levels, sale.id, sale.storeId, "ลูกค้ายกเลิก");
    ASSERT_TRUE(testing::advanceUntilDone(loop, voided));
    EXPECT_TRUE(voided.hasError());
    EXPECT_EQ(device->queue.get(sale.id, sale.storeId)->status, SaleStatus::active);
    EXPECT_EQ(device->ledger.of(kIce), 209) << "the goods put back are taken off again";
    Sale more = *device->queue.get(sale.id, sale.storeId);
    more.lines[0].qty = 5;
    Future<BillStockChange> saved = editBillWithStock(device->queue, device->ledger, device->levels, more);
    ASSERT_TRUE(testing::advanceUntilDone(loop, saved));
    EXPECT_TRUE(saved.hasError());
    EXPECT_EQ(device->queue.get(sale.id, sale.storeId)->lines[0].qty, 1);
    EXPECT_EQ(device->ledger.of(kIce), 209);
    loop.advance(std::chrono::seconds(5));
  }
  restart();
  EXPECT_EQ(device->shown(kIce), 209);
  EXPECT_EQ(device->shown(kWater), 199);
  EXPECT_EQ(device->queue.get(sale.id, sale.storeId)->status, SaleStatus::active);
  EXPECT_EQ(device->queue.get(sale.id, sale.storeId)->lines[0].qty, 1);

  voidBill(sale);
  restart();
  EXPECT_EQ(device->shown(kIce), 210);
  EXPECT_EQ(device->shown(kWater), 200);
}

// A sale whose mark storage refused, then edited: the edit's commit stores
// the mark with the levels of the whole bill, so the next start neither
// takes the sale off again nor loses its lines that the edit left alone.
TEST_F(StockLevelRestartTest, AnEditCarriesAMarkStorageRefused) {
  restart(true);
  const Sale sale = twoLineSale("s1", kIce, kWater);
  settle(device->queue.enqueue(sale));
  settle(device->queue.flushPersist());
  {
    HeldWriteLock lock(StockTillDevice::databaseIn(temp.path()));
    // The stock stage, its mark refused; the persists that retry it, refused too.
    SaleTakenOffStock taken = takeSaleOffStock(device->queue, device->ledger, device->levels, sale);
    ASSERT_TRUE(testing::advanceUntilDone(loop, taken.committed));
    EXPECT_TRUE(taken.committed.hasError());
    device->writeBack(taken.changed);
    // The debounced persist that follows retries the mark, refused again;
    // nothing retries it after that until the next change.
    ASSERT_TRUE(
        testing::advanceUntil(loop, [&] { return device->logger.contains("sale stock mark commit failed again"); }));
    loop.advance(std::chrono::seconds(5));
  }
  EXPECT_EQ(device->shown(kIce), 209);
  ASSERT_FALSE(rowStored(kWater));
  editBill(sale, {2, 1});
  EXPECT_EQ(device->shown(kIce), 208);
  EXPECT_EQ(device->shown(kWater), 199);

  restart();
  EXPECT_EQ(device->shown(kIce), 208);
  EXPECT_EQ(device->shown(kWater), 199) << "the line the edit left alone is still taken off, once";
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
    const StoredStockLevels levels = {{kRice, StoredStockLevel{.level = 8, .at = c.rowAt}}};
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

// Where the row carries the order of its write and the product's mark names
// the very patch, the order decides whatever the stamps; else the stamps.
TEST(StoredStockLevelRuleTest, TheOrderOfTheDevicesWritesDecidesWhereTheMarkNamesThePatch) {
  const DateTime patchTime = DateTime::utc(2026, 3, 5, 0, 0, 0);
  const std::string stamp = patchTime.toIso8601String();
  const DateTime before = patchTime.subtract(std::chrono::hours(1));
  const DateTime after = patchTime.add(std::chrono::hours(1));
  struct Case {
    const char* name;
    DateTime rowAt;
    std::optional<int64_t> rowSeq;
    std::optional<StockEditMark> mark;
    bool rowStands;
  };
  const Case cases[] = {
      {"written after the count, clock set back", before, 7, StockEditMark{5, stamp, 10}, true},
      {"written after the count, clock stood still", patchTime, 7, StockEditMark{5, stamp, 10}, true},
      {"written before the count, clock ahead", after, 4, StockEditMark{5, stamp, 10}, false},
      {"a pull brought another stamp since", before, 7, StockEditMark{5, "2026-03-04T00:00:00.000Z", 10}, false},
      {"a pull brought another stock since", after, 4, StockEditMark{5, stamp, 12}, true},
      {"a row from before there were sequences", before, std::nullopt, StockEditMark{5, stamp, 10}, false},
      {"a patch without a mark", patchTime, 7, std::nullopt, false},
  };
  for (const Case& c : cases) {
    const StoredStockLevel stored{.level = 8, .at = c.rowAt, .seq = c.rowSeq, .mark = c.mark};
    EXPECT_EQ(storedLevelStands(stored, stamp, 10.0), c.rowStands) << c.name;
  }
  EXPECT_TRUE(storedLevelStands(StoredStockLevel{.level = 8, .at = before}, std::nullopt, 10.0))
      << "a patch without a stamp";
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
  MemoryPreferences preferences;
  ManualScheduler loop;
  StockLevelStore store(preferences, loop, clock);
  PreferenceSnapshot snapshot;
  for (const char* shop : {"0891112222", "0899999999"}) {
    for (auto& [key, text] : store.rowsFor(shop, {"p_a"}, ledger)) snapshot.emplace_back(key, text);
    snapshot.emplace_back(stockEditMarksKey(shop), withStockEditMarks("", 1, {{"p_a", "2026-03-10T02:00:00.000Z", 4}}));
  }
  const CleanupPlan plan = AccountDeletionLocalCleanup::plan(snapshot, {"0891112222"}, "local-device:0891112222");
  EXPECT_TRUE(plan.find(StockLevelStore::keyFor("0891112222", "p_a")));
  EXPECT_TRUE(plan.find(stockEditMarksKey("0891112222")));
  EXPECT_FALSE(plan.find(StockLevelStore::keyFor("0899999999", "p_a")));
  EXPECT_FALSE(plan.find(stockEditMarksKey("0899999999")));
}

}  // namespace
}  // namespace tamberlo
