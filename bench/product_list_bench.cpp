/*
 * Drives the back office's product list and product editor over 100,000 products, and records how
 * long each step takes and how long it blocks the loop. ListWorld builds the shop, its stored
 * patches and its services on one timed loop, and the benchmarks act on the pages through its
 * turn, until and settle. After each step Steps collects the loop's figures under the step's name
 * and finally publishes them as counters. The targets at the end find those counters by the same
 * names, so a step renamed in one place must be renamed in the other.
 */
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QBuffer>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>

#include "app/hub_page_parts.hpp"
#include "app/staff_access_over.hpp"
#include "bench/support/bench_cloud.hpp"
#include "bench/support/bench_device.hpp"
#include "bench/support/bench_page_window.hpp"
#include "bench/support/bench_targets.hpp"
#include "bench/support/bench_till_page.hpp"
#include "bench/support/page_turns.hpp"
#include "bench/support/timed_loop.hpp"
#include "core/storage/durable_text_store.hpp"
#include "features/admin/catalog/admin_products_page.hpp"
#include "features/admin/catalog/product_edit_page.hpp"
#include "features/admin/catalog/product_list_model.hpp"
#include "platform/codec/base64.hpp"
#include "platform/storage/sqlite_preferences.hpp"
#include "services/catalog/inventory_alerts.hpp"
#include "services/catalog/patches/shop_product_patch_store.hpp"
#include "services/media/product_image_codec.hpp"

namespace tamberlo {
namespace {

constexpr int kListProducts = 100000;
constexpr const char* kListShop = "0815556666";

// A small JPEG as a data URL, for the products with photos.
std::string benchPhoto() {
  // One flat colour keeps the encoded photo small; the same string is then given to every product
  // that has a photo.
  QImage image(96, 96, QImage::Format_RGB32);
  image.fill(QColor(60, 140, 200));
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "JPG", 80);
  return "data:image/jpeg;base64," + bytes.toBase64().toStdString();
}

// One back-office device with `patchCount` stored patches on a file store
// and 100,000 products in the catalogue; everything on one timed loop.
struct ListWorld : bench::BenchDeviceFolder {
  // The callbacks given to alerts look into the hub at each call instead of keeping what it held
  // at construction, because the session and the catalogue are filled only in the body below.
  explicit ListWorld(int patchCount)
      : BenchDeviceFolder("product-list"),
        preferences((folder / "preferences.sqlite").string(), logger, std::chrono::seconds(5), {}),
        hub(preferences, device.fence, loop, clock, logger),
        durable(preferences, device.fence),
        patches(cloud.services, durable, preferences),
        alerts({.session = [this] { return hub.sessionProvider.value(); },
                .catalog = [this] { return &hub.catalog.catalogIndexProvider(); },
                .stock = [this] { return &hub.stockLedgerProvider(); },
                .notifications = hub.shopNotificationLogProvider(),
                .preferences = preferences,
                .fence = device.fence,
                .clock = clock,
                .logger = logger}),
        codec(loop) {
    hub.attachStoreCloud(cloud.storeCloud, cloud.listSync, [] { return nullptr; });
    hub.sessionProvider.set(StoreSession{.storeId = kListShop,
                                         .storeName = "ร้าน",
                                         .staffId = "st_1",
                                         .staffName = "แก้ว",
                                         .isAdmin = true,
                                         .staffRole = StaffRole::owner});
    CatalogIndex& index = hub.catalog.catalogIndexProvider();
    // Bound to the same shop id that every product below carries, and before the products go in.
    index.bindStore(kListShop);
    const std::string photo = benchPhoto();
    std::vector<Product> products;
    products.reserve(kListProducts);
    ProductPatchSet set;
    for (int i = 0; i < kListProducts; ++i) {
      Product p;
      p.id = "p_" + std::to_string(i);
      p.storeId = kListShop;
      // Shuffles the names: 7919 shares no factor with 100,000, so each number occurs exactly
      // once, with product 1 named 7919 and product 13 named 2947. Sorting by name therefore has
      // real work to do. The largest product, about 792 million, still fits an int.
      p.name = "สินค้า " + std::to_string((i * 7919) % kListProducts);
      p.price = 10 + i % 90;
      p.cost = 6 + i % 50;
      p.stock = i % 40;
      // The number ends in the product's index, so 8850000001234 belongs to p_1234 alone; the
      // search step relies on this.
      p.barcodes = {std::to_string(8850000000000LL + i)};
      p.categoryId = "c_" + std::to_string(i % 40);
      p.categoryName = "หมวด " + std::to_string(i % 40);
      // Gives each product its own time, 37 seconds after the one before, over about 43 days. The
      // largest offset is 3,699,963 seconds, so the remainder never wraps at this count.
      p.updatedAt = DateTime::local(2026, 1, 1).add(std::chrono::seconds(i * 37 % 5000000));
      if (i % 50 == 0) p.imageUrl = photo;
      // The patches cover the first products in id order, and each holds the whole product, not
      // just a change.
      if (i < patchCount) set.assign(p.id, p.toJson());
      products.push_back(std::move(p));
    }
    index.replaceAll(products);
    // The ledger starts from the same products as the index, so the stock the two begin with
    // agrees.
    hub.stockLedgerProvider().hydrateFrom(products);
    // All patches are written as one encoded text under the shop's key, which spares the setup a
    // save per patch.
    preferences.setString(ShopProductPatchStore::keyOf(kListShop), set.encode());
  }
  // Runs what is due, then Qt's layout, polish and paint as one timed turn:
  // what a page builds over posted turns is drawn in a turn of its own.
  void settle() {
    loop.runUntilIdle();
    loop.measure([] {
      QCoreApplication::sendPostedEvents();
      QCoreApplication::processEvents();
    });
  }
  void turn(const std::function<void()>& action) { bench::timedPageTurn(loop, action); }
  void until(const std::function<bool()>& done) {
    bench::pageUntil(loop, done, std::chrono::milliseconds(20), std::chrono::milliseconds(20));
  }
  // Builds a full set of services for one editor. The stubs keep the shop's other parts out of the
  // measured save: no product counts as being in a cart, the archiver's check says yes to any id,
  // and contributeToCentral is left empty.
  ProductEditServices editServices() {
    return {.shared = hub,
            .access = staffAccessOver(hub),
            .ledger = hub.stockLedgerProvider(),
            .clock = clock,
            .inCart = [](const std::string&) { return false; },
            .saver = ProductSaveService({.catalog = hub.catalog,
                                         .ledger = hub.stockLedgerProvider(),
                                         .patches = patches,
                                         .alerts = alerts,
                                         .notifications = hub.shopNotificationLogProvider(),
                                         .sound = hub.posSoundServiceProvider(),
                                         .scheduler = loop,
                                         .clock = clock,
                                         .contributeToCentral = {}}),
            .archiver = ProductArchiveService(patches, hub.catalog, [](const std::string&) { return true; }),
            .scheduler = loop,
            .codec = codec};
  }

  // The loop comes first because the device, the cloud, the hub, the codec and the page window are
  // all built on it, and members are destroyed in reverse, so it outlives them. For the same
  // reason pages stands last: its widgets go before the services they use. The folder is in the
  // base class and so exists before the preferences open their file in it.
  bench::TimedLoop loop;
  FixedClock clock{DateTime::local(2026, 3, 5, 12, 0)};
  MemoryLogger logger;
  SqlitePreferences preferences;
  bench::BenchDeviceFence device{folder, loop};
  bench::BenchCloud cloud{loop, clock, logger, device.scope, device.fence};
  ShopServicesComposition hub;
  DurableTextStore durable;
  ShopProductPatchStore patches;
  InventoryAlerts alerts;
  ProductImageCodec codec;
  bench::BenchPageWindow pages{loop};
};

// Figures per step name: the longest turn by wall time, the longest by CPU time, and the time the
// whole step took. A step taken twice under one name keeps only the later figures.
struct Steps {
  std::map<std::string, double> longest, longestCpu, wall;
  // Closes a step. The loop's figures are taken out rather than just read, so the next step begins
  // with its own. The wall time runs from the start the caller passes, which may lie before an
  // earlier step: "open, whole list kept" includes "open, first rows".
  void take(ListWorld& world, const std::string& step, std::chrono::steady_clock::time_point start) {
    for (const bench::LoopTurn& turn : world.loop.takeLongTurns()) {
      std::fprintf(stderr, "long turn in %s: %.1f ms (cpu %.1f) %s\n", step.c_str(), turn.wallMs, turn.cpuMs,
                   turn.task.c_str());
    }
    longest[step] = world.loop.takeLongestTurn().wallMs;
    longestCpu[step] = world.loop.takeLongestCpuMs();
    wall[step] = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  }
  void report(benchmark::State& state) const {
    // The counter name is the prefix, a space inside the quotes, and the step; the target macros
    // below build the same text.
    for (const auto& [step, ms] : longest) state.counters["longest_turn_ms " + step] = ms;
    for (const auto& [step, ms] : longestCpu) state.counters["longest_cpu_ms " + step] = ms;
    for (const auto& [step, ms] : wall) state.counters["wall_ms " + step] = ms;
  }
};

// Opens the editor on a product and types a new price, as a step of its own.
ProductEditPage* openEditorOn(ListWorld& world, const Product& product, std::optional<Future<bool>>& saved) {
  world.turn([&] { saved = openProductEditor(world.pages.navigator, world.editServices(), product); });
  // The editor must be in the window's tree before findChild() looks for it, as the result is used
  // unchecked.
  world.settle();
  auto* editor = world.pages.window->findChild<ProductEditPage*>();
  // 77 differs from the price of both products used here, so there is a change to save: p_4242
  // starts at 22 and p_77 at 87.
  world.turn([&] { editor->findChild<QLineEdit*>("product_price")->setText("77"); });
  world.settle();
  return editor;
}

// Saves through the editor and waits until the patch is stored.
void saveThroughEditor(ListWorld& world, ProductEditPage* editor, const std::optional<Future<bool>>& saved) {
  world.turn([&] { editor->save(); });
  world.until([&] { return saved->isDone(); });
}

// The product list opened at "/admin/products/list" over 100,000 products,
// searched, filtered, sorted both ways and scrolled to its end; then an
// editor save over 100,000 stored patches.
void BM_ProductList100k(benchmark::State& state) {
  ListWorld world(kListProducts);
  // Turns above this bound are the ones Steps prints to stderr with their task. It lies under the
  // targets' 16 ms, so turns coming close to the limit show up too.
  world.loop.keepTurnsOver(12);
  Steps steps;
  for (auto _ : state) {
    // Throws away what building the world left on the loop's figures, so the first step does not
    // inherit it.
    world.loop.takeLongestTurn();
    world.loop.takeLongestCpuMs();
    auto start = std::chrono::steady_clock::now();
    AdminProductsPage* page = nullptr;
    world.turn([&] {
      page = new AdminProductsPage({.shared = world.hub,
                                    .ledger = world.hub.stockLedgerProvider(),
                                    .clock = world.clock,
                                    .import = productImportOver(world.hub, world.loop, world.patches),
                                    .scheduler = world.loop});
      world.pages.navigator->push(page);
    });
    // The first rows are enough here, and the repaint puts drawing them into the figure. The rest
    // of the list may still be in the making; the next wait covers it.
    world.until([&] { return page->model()->rowCount() > 0; });
    world.turn([&] { world.pages.window->repaint(); });
    steps.take(world, "open, first rows", start);
    world.until([&] { return page->settled(); });
    steps.take(world, "open, whole list kept", start);

    start = std::chrono::steady_clock::now();
    // The texts go from one letter, which matches widely, to longer names and then barcode digits,
    // ending in the full barcode of p_1234. Each is left to settle and painted before the next, so
    // no search is cut short by its successor.
    for (const char* text : {"ส", "สิ", "สินค้า 12", "สินค้า 123", "88500000", "8850000001234"}) {
      world.turn([&] { page->search()->setText(QString::fromUtf8(text)); });
      world.until([&] { return page->settled(); });
      world.turn([&] { world.pages.window->repaint(); });
    }
    world.turn([&] { page->search()->clear(); });
    world.until([&] { return page->settled(); });
    steps.take(world, "search", start);

    start = std::chrono::steady_clock::now();
    // Every fortieth product is in c_7, so the list shrinks to 2,500 rows; the empty key after it
    // drops the choice and brings the large list back.
    world.turn([&] { page->selectCategory("id:c_7"); });
    world.until([&] { return page->settled(); });
    world.turn([&] { page->selectCategory(""); });
    world.until([&] { return page->settled(); });
    world.turn([&] { world.pages.window->repaint(); });
    steps.take(world, "category", start);

    start = std::chrono::steady_clock::now();
    // Name is picked twice in a row so that the second pick meets a list already sorted by it.
    for (ProductSort sort : {ProductSort::name, ProductSort::name, ProductSort::price, ProductSort::stock}) {
      world.turn([&] { page->selectSort(sort); });
      world.until([&] { return page->settled(); });
      world.turn([&] { world.pages.window->repaint(); });
    }
    steps.take(world, "sort flip", start);

    start = std::chrono::steady_clock::now();
    QScrollBar* bar = page->list()->verticalScrollBar();
    for (int step = 1; step <= 20; ++step) {
      world.turn([&] {
        // Multiplies before dividing, so a maximum of 1,000 gives 50, 100 and so on, and step 20
        // lands exactly on the end. The maximum is read afresh each time in case the range changes
        // while scrolling.
        bar->setValue(bar->maximum() * step / 20);
        world.pages.window->repaint();
      });
      // The condition is never true, so the loop simply runs for the 5 ms given, which lets work
      // set off by the scroll take its turns between two moves.
      world.loop.runUntil([] { return false; }, std::chrono::milliseconds(5));
      world.turn([&] { QCoreApplication::processEvents(); });
    }
    world.turn([&] { world.pages.window->repaint(); });
    steps.take(world, "scroll to end", start);

    start = std::chrono::steady_clock::now();
    std::optional<Future<bool>> saved;
    // The looked-up product is used without a check, so the id must exist; p_4242 is also among
    // the patched ones, which makes the save replace a stored patch.
    ProductEditPage* editor = openEditorOn(world, *world.hub.catalog.catalogIndexProvider().byId("p_4242"), saved);
    steps.take(world, "editor open", start);
    // Restarted so that the save's wall time leaves out opening the editor.
    start = std::chrono::steady_clock::now();
    saveThroughEditor(world, editor, saved);
    steps.take(world, "editor save", start);
    // The list's catching up with the saved product comes after the last take and so counts
    // towards no step, but it has to end before the pages are closed.
    world.until([&] { return page->settled(); });

    state.PauseTiming();
    world.pages.closePages();
    state.ResumeTiming();
  }
  steps.report(state);
  state.SetLabel("100,000 products (1 in 50 with a photo), 100,000 stored patches, 1280 x 800 offscreen");
}
// One iteration, as each round is a whole session and its steps carry their own figures. This puts
// "/iterations:1" into the name the targets use.
BENCHMARK(BM_ProductList100k)->Unit(benchmark::kMillisecond)->Iterations(1);

// An editor save's wall time with 10,000 stored patches.
void BM_ProductSave10kPatches(benchmark::State& state) {
  // Patches exist for p_0 to p_9999, so p_77 below has one already.
  ListWorld world(10000);
  world.loop.keepTurnsOver(12);
  Steps steps;
  for (auto _ : state) {
    std::optional<Future<bool>> saved;
    ProductEditPage* editor = openEditorOn(world, *world.hub.catalog.catalogIndexProvider().byId("p_77"), saved);
    // Opening the editor is not part of this measurement: its longest turns and its logged long
    // turns are dropped before the clock starts.
    world.loop.takeLongestTurn();
    world.loop.takeLongestCpuMs();
    world.loop.takeLongTurns();
    const auto start = std::chrono::steady_clock::now();
    saveThroughEditor(world, editor, saved);
    steps.take(world, "editor save", start);
    state.PauseTiming();
    world.pages.closePages();
    state.ResumeTiming();
  }
  steps.report(state);
  state.SetLabel("10,000 stored patches, 100,000 products");
}
BENCHMARK(BM_ProductSave10kPatches)->Unit(benchmark::kMillisecond)->Iterations(1);

// The step must be a string literal, because it is joined to the text beside it at compile time; a
// variable would not compile.
#define TAMBERLO_LIST_TURN(step)                                                                                      \
  TAMBERLO_BENCH_TARGET(.benchmark = "BM_ProductList100k/iterations:1", .label = "product list: longest turn, " step, \
                        .counter = "longest_turn_ms " step, .target = 16, .unit = "ms")
// CPU time beside wall time tells work from waiting: a turn long by the wall but short by the CPU
// was held up by the disk or by other processes.
#define TAMBERLO_LIST_CPU(step)                                                                              \
  TAMBERLO_BENCH_TARGET(.benchmark = "BM_ProductList100k/iterations:1",                                      \
                        .label = "product list: longest turn CPU, " step, .counter = "longest_cpu_ms " step, \
                        .target = 16, .unit = "ms")
TAMBERLO_BENCH_TARGET(.benchmark = "BM_ProductList100k/iterations:1", .label = "product list: first rows shown",
                      .counter = "wall_ms open, first rows", .target = 100, .unit = "ms");
TAMBERLO_LIST_TURN("open, whole list kept");
TAMBERLO_LIST_CPU("open, whole list kept");
TAMBERLO_LIST_TURN("search");
TAMBERLO_LIST_TURN("category");
TAMBERLO_LIST_TURN("sort flip");
TAMBERLO_LIST_TURN("scroll to end");
TAMBERLO_LIST_TURN("editor save");
// Written out because the macro would set a limit of 16 ms; this turn is reported without a
// target.
TAMBERLO_BENCH_TARGET(.benchmark = "BM_ProductList100k/iterations:1",
                      .label = "product list: longest turn, editor open", .counter = "longest_turn_ms editor open",
                      .unit = "ms");
TAMBERLO_LIST_CPU("search");
TAMBERLO_LIST_CPU("category");
TAMBERLO_LIST_CPU("sort flip");
TAMBERLO_LIST_CPU("scroll to end");
TAMBERLO_LIST_CPU("editor save");
TAMBERLO_LIST_CPU("editor open");
// Reported without a target as well; the limit on the save's wall time is set on the 10,000-patch
// run below.
TAMBERLO_BENCH_TARGET(.benchmark = "BM_ProductList100k/iterations:1",
                      .label = "product list: editor save wall, 100,000 patches", .counter = "wall_ms editor save",
                      .unit = "ms");
TAMBERLO_BENCH_TARGET(.benchmark = "BM_ProductSave10kPatches/iterations:1", .label = "editor save wall, 10,000 patches",
                      .counter = "wall_ms editor save", .target = 1000, .unit = "ms");
TAMBERLO_BENCH_TARGET(.benchmark = "BM_ProductSave10kPatches/iterations:1",
                      .label = "editor save longest turn, 10,000 patches", .counter = "longest_turn_ms editor save",
                      .target = 16, .unit = "ms");

}  // namespace
}  // namespace tamberlo
