/*
 * Measures how long two back-office pages hold up the loop: a stock count page and a sunk-cost
 * page, over 100,000 products and a year of bills. Both benchmarks build a StockWorld, which fills
 * the catalogue, ledger and sale queue and warms up the widgets before anything is timed. Page
 * actions then run as timed turns on one loop, and after each step its longest wall turn, longest
 * CPU turn and elapsed time are taken. They become counters named by step, which the targets look
 * up by the same text.
 */
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>
#include <cstdio>

#include "bench/support/bench_cloud.hpp"
#include "bench/support/bench_device.hpp"
#include "bench/support/bench_page_window.hpp"
#include "bench/support/bench_targets.hpp"
#include "bench/support/bench_till_page.hpp"
#include "bench/support/page_turns.hpp"
#include "bench/support/timed_loop.hpp"
#include "core/storage/durable_text_store.hpp"
#include "features/admin/stock/stock_count_card.hpp"
#include "features/admin/stock/stock_count_page.hpp"
#include "features/admin/stock/sunk_cost_page.hpp"
#include "services/catalog/inventory_alerts.hpp"
#include "services/catalog/patches/shop_product_patch_store.hpp"
#include "services/stock/shop_stock_count_draft_store.hpp"
#include "services/sync/sale_row_store.hpp"

namespace tamberlo {
namespace {

constexpr int kStockProducts = 100000;
constexpr int kCountedLines = 1000;
constexpr int kYearBills = 100000;
constexpr const char* kStockShop = "0812223333";

// One back-office device on an embedded cloud, everything on one timed loop.
struct StockWorld : bench::BenchDeviceFolder {
  StockWorld()
      : BenchDeviceFolder("stock"),
        hub(preferences, device.fence, loop, clock, logger),
        durable(preferences, device.fence),
        patches(cloud.services, durable, preferences),
        drafts(cloud.services, preferences),
        alerts({.session = [this] { return hub.sessionProvider.value(); },
                .catalog = [this] { return &hub.catalog.catalogIndexProvider(); },
                .stock = [this] { return &hub.stockLedgerProvider(); },
                .notifications = hub.shopNotificationLogProvider(),
                .preferences = preferences,
                .fence = device.fence,
                .clock = clock,
                .logger = logger}) {
    hub.attachStoreCloud(cloud.storeCloud, cloud.listSync, [] { return nullptr; });
    // The alerts object was built with callbacks, not values, so the session and catalogue filled
    // from here on are what it sees when it asks.
    hub.sessionProvider.set(StoreSession{.storeId = kStockShop,
                                         .storeName = "ร้าน",
                                         .staffId = "st_1",
                                         .staffName = "แก้ว",
                                         .staffRole = StaffRole::owner});
    CatalogIndex& index = hub.catalog.catalogIndexProvider();
    index.bindStore(kStockShop);
    std::vector<Product> products;
    products.reserve(kStockProducts);
    for (int i = 0; i < kStockProducts; ++i) {
      Product p;
      p.id = "p_" + std::to_string(i);
      p.storeId = kStockShop;
      // 7,919 shares no factor with 100,000, so each number occurs once but out of order: product
      // 1 is named 7919 and product 13 is 2947. Sorting by name therefore has real work to do.
      p.name = "สินค้า " + std::to_string((i * 7919) % kStockProducts);
      p.price = 10 + i % 90;
      p.cost = 6 + i % 50;
      p.stock = i % 40;
      p.barcodes = {std::to_string(8850000000000LL + i)};
      products.push_back(std::move(p));
    }
    index.replaceAll(products);
    hub.stockLedgerProvider().hydrateFrom(products);
    seedYearOfBills();
    warmUpWidgets();
    // The program's window is on screen long before a back-office page
    // opens: its first expose (the window's backing store, fresh memory
    // filled once, 20-30 ms here) is not the page's.
    settle();
  }
  // The program has drawn screens before a back-office page opens: fonts,
  // Thai shaping and the theme's styles are loaded once, outside the figures.
  void warmUpWidgets() {
    // The layout makes the widgets children of sample, so they are destroyed with it on return;
    // grab forces a real paint even if show alone has not drawn yet.
    QWidget sample;
    auto* layout = new QVBoxLayout(&sample);
    layout->addWidget(new QLabel("ทดสอบ ภาษาไทย สินค้า ๑๒๓"));
    layout->addWidget(new QLineEdit("ค้นหา"));
    layout->addWidget(new QPushButton("บันทึก"));
    layout->addWidget(new QTableView);
    sample.resize(640, 480);
    sample.show();
    sample.grab();
  }
  // A year of bills (one every 315 s), three lines each, every fiftieth voided,
  // stored as the queue keeps them and read back by its hydration.
  void seedYearOfBills() {
    std::vector<std::pair<std::string, std::string>> rows;
    rows.reserve(kYearBills);
    for (int i = 0; i < kYearBills; ++i) {
      Sale sale;
      sale.id = "s_" + std::to_string(i);
      sale.receiptNo = "R" + std::to_string(100000 + i);
      sale.storeId = kStockShop;
      // The last bill falls 364 days and 13:54:45 after the first, on 4 March 2026, the day before
      // the world's fixed clock, so no bill lies in the future.
      sale.createdAt = DateTime::local(2025, 3, 5).add(std::chrono::seconds(int64_t{315} * i));
      for (int l = 0; l < 3; ++l) {
        CartLine line;
        line.lineId = sale.id + "-" + std::to_string(l);
        // The remainder keeps the index inside the catalogue: bill 1 sells products 7, 20 and 33,
        // and bill 99,999 sells 99,993, 6 and 19.
        line.productId = "p_" + std::to_string((i * 7 + l * 13) % kStockProducts);
        line.name = "สินค้า";
        line.qty = 1;
        line.unitPrice = 25;
        sale.lines.push_back(line);
      }
      sale.subtotal = sale.total = 75;
      if (i % 50 == 0) sale.status = SaleStatus::voided;
      rows.emplace_back(SaleRowStore::keyFor(SaleKey::of(sale)), sale.toJson().dump());
    }
    preferences.setStrings(rows);
    Future<void> hydrated = hub.saleQueueProvider().hydrate(kStockShop);
    loop.runUntil([&] { return hydrated.isDone(); }, std::chrono::minutes(5));
    // What the hydration left to do is done before anything is measured.
    loop.advance(std::chrono::seconds(5));
    loop.runUntilIdle();
  }
  void settle() { bench::settlePage(loop); }
  // A user's action goes through turn so that it is timed as one loop turn; until then runs the
  // loop for the work the action left behind.
  void turn(const std::function<void()>& action) { bench::timedPageTurn(loop, action); }
  void until(const std::function<bool()>& done) { bench::pageUntil(loop, done); }

  // Members are built in this order and destroyed in reverse, whatever order the constructor lists
  // them in. The loop, clock and preferences must precede the device, cloud and hub that take
  // them, and the pages come last so that the window goes while everything it uses still exists.
  bench::TimedLoop loop;
  FixedClock clock{DateTime::local(2026, 3, 5, 12, 0)};
  MemoryLogger logger;
  MemoryPreferences preferences;
  bench::BenchDeviceFence device{folder, loop};
  // As the program keeps it: a file, its SQLite work on its own thread.
  bench::BenchCloud cloud{
      loop, clock, logger, device.scope, device.fence, (folder / "cloud.sqlite").string(), EmbeddedStoreThread::Worker};
  ShopServicesComposition hub;
  DurableTextStore durable;
  ShopProductPatchStore patches;
  ShopStockCountDraftStore drafts;
  InventoryAlerts alerts;
  bench::BenchPageWindow pages{loop};
};

// Opens the count page over 100,000 products, shows them all and types
// 1,000 counts until the draft holds them.
void BM_StockCount100k(benchmark::State& state) {
  StockWorld world;
  // Set after the world is built, so the long turns of its seeding are not among those listed.
  world.loop.keepTurnsOver(16);
  std::map<std::string, double> longest;
  std::map<std::string, double> longestCpu;
  std::map<std::string, double> wall;
  // Closes a step. The take calls both read and reset, so each step sees its own turns and must be
  // closed before the next one starts. Longest wall and longest CPU are taken separately and may
  // come from different turns. The step text becomes part of the counter's name.
  auto takeStep = [&](const std::string& step, std::chrono::steady_clock::time_point start) {
    longest[step] = world.loop.takeLongestTurn().wallMs;
    bench::printLongTurns(world.loop, step);
    longestCpu[step] = world.loop.takeLongestCpuMs();
    wall[step] = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  };
  for (auto _ : state) {
    // Discards what the world's setup, or the clean-up of an earlier pass, left in the figures.
    world.loop.takeLongestTurn();
    world.loop.takeLongestCpuMs();
    auto start = std::chrono::steady_clock::now();
    StockCountPage* page = nullptr;
    world.turn([&] {
      page = new StockCountPage({.shared = world.hub,
                                 .ledger = world.hub.stockLedgerProvider(),
                                 .counts = StockCountService({.catalog = world.hub.catalog,
                                                              .ledger = world.hub.stockLedgerProvider(),
                                                              .patches = world.patches,
                                                              .drafts = world.drafts,
                                                              .alerts = world.alerts,
                                                              .notifications = world.hub.shopNotificationLogProvider(),
                                                              .scheduler = world.loop,
                                                              .clock = world.clock}),
                                 .scheduler = world.loop,
                                 .clock = world.clock,
                                 .files = {},
                                 .back = [] {}});
      world.pages.navigator->push(page);
    });
    world.settle();
    takeStep("open", start);

    start = std::chrono::steady_clock::now();
    world.turn([&] { page->setScannedOnly(false); });
    // The step is not over until sorting has ended and all 100,000 ids are listed; the repaint
    // after it adds the drawing of the full list.
    world.until([&] { return !page->sorting() && static_cast<int>(page->listedIds().size()) == kStockProducts; });
    world.turn([&] { world.pages.window->repaint(); });
    takeStep("all products", start);

    start = std::chrono::steady_clock::now();
    // Every 97th product is counted, from p_0 to p_96903, so the 1,000 ids are distinct and spread
    // over the catalogue. Counts run from 0 to 12, so an entered zero is covered too. Each edit is
    // a turn of its own.
    for (int i = 0; i < kCountedLines; ++i) {
      world.turn(
          [&] { page->editField("p_" + std::to_string(i * 97), StockCountCard::counted, std::to_string(i % 13)); });
    }
    // Moves the loop's time past the last edit so that a delayed draft write can fall due, then
    // asks the store itself; otherwise the step would end at the last keystroke rather than at a
    // stored draft.
    world.loop.advance(std::chrono::milliseconds(800));
    world.until([&] { return world.drafts.load(kStockShop).get().size() == kCountedLines; });
    takeStep("type 1000 counts", start);

    // The save: its pull, the confirmation, the ledger and catalogue, and the
    // patch writes, until every counted product's patch is stored.
    start = std::chrono::steady_clock::now();
    world.turn([&] { page->apply(); });
    // The confirmation may need further loop turns to appear, so this polls for a button that is
    // visible; a hidden one of the same name does not count.
    world.until([&] {
      for (auto* button : world.pages.window->findChildren<QPushButton*>("stockCountConfirm")) {
        if (button->isVisible()) return true;
      }
      return false;
    });
    world.turn([&] { world.pages.window->findChild<QPushButton*>("stockCountConfirm")->click(); });
    world.until([&] { return !page->saving(); });
    // Being finished on the page and being stored are checked apart. Each poll asks the patch
    // store again and runs the loop for up to 5 s for the answer; get is reached only if the
    // future is done, since the limit may expire first.
    world.until([&] {
      const Future<ProductPatchSet> stored = world.patches.loadAll(kStockShop);
      world.loop.runUntil([&] { return stored.isDone(); }, std::chrono::seconds(5));
      return stored.isDone() && stored.get().size() >= kCountedLines;
    });
    takeStep("save 1000 lines", start);

    // Clean-up is kept out of the benchmark's time, and pages are removed from the top down while
    // the services they use still exist.
    state.PauseTiming();
    while (world.pages.navigator->depth() > 0) world.pages.navigator->remove(world.pages.navigator->top());
    // The page's last draft write and its push finish before the world goes.
    world.loop.advance(std::chrono::seconds(5));
    world.settle();
    state.ResumeTiming();
  }
  for (const auto& [step, ms] : longest) state.counters["longest_turn_ms " + step] = ms;
  for (const auto& [step, ms] : longestCpu) state.counters["longest_cpu_ms " + step] = ms;
  for (const auto& [step, ms] : wall) state.counters["wall_ms " + step] = ms;
  state.SetLabel("100,000 products, 1,000 counted lines, 1280 x 800 offscreen");
}
BENCHMARK(BM_StockCount100k)->Unit(benchmark::kMillisecond)->Iterations(1);
// The step has to be a string literal, because it is joined to the literals around it: "open"
// gives the counter "longest_turn_ms open", the name written by the benchmark above.
#define TAMBERLO_STOCK_TURN(step)                                                                                   \
  TAMBERLO_BENCH_TARGET(.benchmark = "BM_StockCount100k/iterations:1", .label = "stock count: longest turn, " step, \
                        .counter = "longest_turn_ms " step, .target = 16, .unit = "ms")
#define TAMBERLO_STOCK_CPU(step)                                                                            \
  TAMBERLO_BENCH_TARGET(.benchmark = "BM_StockCount100k/iterations:1",                                      \
                        .label = "stock count: longest turn CPU, " step, .counter = "longest_cpu_ms " step, \
                        .target = 16, .unit = "ms")
// Carries no target, unlike the two macros above, so the elapsed time is there to be read and not
// held to a limit.
#define TAMBERLO_STOCK_WALL(step)                                                                           \
  TAMBERLO_BENCH_TARGET(.benchmark = "BM_StockCount100k/iterations:1", .label = "stock count: wall, " step, \
                        .counter = "wall_ms " step, .unit = "ms")
TAMBERLO_STOCK_TURN("open");
TAMBERLO_STOCK_TURN("all products");
TAMBERLO_STOCK_TURN("type 1000 counts");
TAMBERLO_STOCK_TURN("save 1000 lines");
TAMBERLO_STOCK_CPU("open");
TAMBERLO_STOCK_CPU("all products");
TAMBERLO_STOCK_CPU("type 1000 counts");
TAMBERLO_STOCK_CPU("save 1000 lines");
TAMBERLO_STOCK_WALL("open");
TAMBERLO_STOCK_WALL("all products");
TAMBERLO_STOCK_WALL("type 1000 counts");
TAMBERLO_STOCK_WALL("save 1000 lines");

// Opens the sunk-cost page over 100,000 products and a year of bills, then
// selects each range.
void BM_SunkCost100k(benchmark::State& state) {
  StockWorld world;
  world.loop.keepTurnsOver(16);
  std::map<std::string, double> longest;
  std::map<std::string, double> longestCpu;
  std::map<std::string, double> wall;
  auto takeStep = [&](const std::string& step, std::chrono::steady_clock::time_point start) {
    longest[step] = world.loop.takeLongestTurn().wallMs;
    bench::printLongTurns(world.loop, step);
    longestCpu[step] = world.loop.takeLongestCpuMs();
    wall[step] = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  };
  for (auto _ : state) {
    world.loop.takeLongestTurn();
    world.loop.takeLongestCpuMs();
    auto start = std::chrono::steady_clock::now();
    AdminSunkCostPage* page = nullptr;
    world.turn([&] {
      page = new AdminSunkCostPage({.shared = world.hub,
                                    .ledger = world.hub.stockLedgerProvider(),
                                    .sales = world.hub.saleQueueProvider(),
                                    .scheduler = world.loop,
                                    .clock = world.clock,
                                    .back = [] {}});
      world.pages.navigator->push(page);
    });
    // A report alone is not enough, since one may be there while another build runs; both tests
    // must hold before the page counts as open.
    world.until([&] { return page->hasReport() && !page->building(); });
    world.turn([&] { world.pages.window->repaint(); });
    takeStep("open", start);

    start = std::chrono::steady_clock::now();
    // Starts with 5 and returns to it after 0 to 4, so each of these six ranges is selected at
    // least once and 5 is also reached by a change from 4.
    for (size_t range : {5, 0, 1, 2, 3, 4, 5}) {
      world.turn([&] {
        page->selectRange(range);
        world.pages.window->repaint();
      });
    }
    takeStep("switch ranges", start);

    state.PauseTiming();
    world.pages.closePages();
    state.ResumeTiming();
  }
  for (const auto& [step, ms] : longest) state.counters["longest_turn_ms " + step] = ms;
  for (const auto& [step, ms] : longestCpu) state.counters["longest_cpu_ms " + step] = ms;
  for (const auto& [step, ms] : wall) state.counters["wall_ms " + step] = ms;
  state.SetLabel("100,000 products, 100,000 bills, 1280 x 800 offscreen");
}
BENCHMARK(BM_SunkCost100k)->Unit(benchmark::kMillisecond)->Iterations(1);
// As with the count page, the step text must repeat the one given to takeStep letter for letter,
// or the target finds no counter.
#define TAMBERLO_SUNK_TURN(step)                                                                                \
  TAMBERLO_BENCH_TARGET(.benchmark = "BM_SunkCost100k/iterations:1", .label = "sunk cost: longest turn, " step, \
                        .counter = "longest_turn_ms " step, .target = 16, .unit = "ms")
#define TAMBERLO_SUNK_CPU(step)                                                                                     \
  TAMBERLO_BENCH_TARGET(.benchmark = "BM_SunkCost100k/iterations:1", .label = "sunk cost: longest turn CPU, " step, \
                        .counter = "longest_cpu_ms " step, .target = 16, .unit = "ms")
#define TAMBERLO_SUNK_WALL(step)                                                                        \
  TAMBERLO_BENCH_TARGET(.benchmark = "BM_SunkCost100k/iterations:1", .label = "sunk cost: wall, " step, \
                        .counter = "wall_ms " step, .unit = "ms")
TAMBERLO_SUNK_TURN("open");
TAMBERLO_SUNK_TURN("switch ranges");
TAMBERLO_SUNK_CPU("open");
TAMBERLO_SUNK_CPU("switch ranges");
TAMBERLO_SUNK_WALL("open");
TAMBERLO_SUNK_WALL("switch ranges");

}  // namespace
}  // namespace tamberlo
