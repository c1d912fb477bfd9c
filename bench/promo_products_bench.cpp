// The promo-price tab and the product chooser over 100,000 products: no
// turn of the loop may pass 16 ms.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>

#include "app/hub_page_parts.hpp"
#include "bench/support/bench_cloud.hpp"
#include "bench/support/bench_device.hpp"
#include "bench/support/bench_page_window.hpp"
#include "bench/support/bench_targets.hpp"
#include "bench/support/bench_till_page.hpp"
#include "bench/support/page_turns.hpp"
#include "bench/support/timed_loop.hpp"
#include "core/storage/durable_text_store.hpp"
#include "features/admin/catalog/product_pick_dialogs.hpp"
#include "features/admin/promotions/promotions_page.hpp"
#include "features/admin/promotions/sku_promo_list_model.hpp"
#include "features/admin/promotions/sku_promo_tab.hpp"
#include "services/catalog/patches/shop_product_patch_store.hpp"

namespace tamberlo {
namespace {

constexpr int kPromoProducts = 100000;
// The session, the bound index and the products must all carry this same id.
constexpr const char* kPromoShop = "0812223333";

// One back-office device on an embedded cloud, everything on one timed loop.
struct PromoWorld : bench::BenchDeviceFolder {
  // Bases are built before members, and members in the order they are declared below, whatever
  // this list says. hub, durable and patches take references to earlier members, so moving one of
  // those declarations can hand over an object that is not built yet.
  PromoWorld()
      : BenchDeviceFolder("promo"),
        hub(preferences, device.fence, loop, clock, logger),
        durable(preferences, device.fence),
        patches(cloud.services, durable, preferences) {
    hub.attachStoreCloud(cloud.storeCloud, cloud.listSync, [] { return nullptr; });
    hub.sessionProvider.set(StoreSession{.storeId = kPromoShop,
                                         .storeName = "ร้าน",
                                         .staffId = "st_1",
                                         .staffName = "แก้ว",
                                         .staffRole = StaffRole::owner});
    CatalogIndex& index = hub.catalog.catalogIndexProvider();
    index.bindStore(kPromoShop);
    warmUp();
    std::vector<Product> products;
    products.reserve(kPromoProducts);
    // Prices run from 10 to 99, and every fourth product, 25,000 in all, starts with a promo price
    // 2 below its own.
    for (int i = 0; i < kPromoProducts; ++i) {
      Product p;
      p.id = "p_" + std::to_string(i);
      p.storeId = kPromoShop;
      // 7919 shares no factor with 100,000, so each number turns up once but out of order: 0,
      // 7919, 15838 and so on. Sorting by name therefore has real work to do, over a mix of Thai
      // and Latin names. The largest product, 99,999 * 7919, still fits a 32-bit int.
      p.name = (i % 3 ? "สินค้า " : "Item ") + std::to_string((i * 7919) % kPromoProducts);
      p.price = 10 + i % 90;
      p.enablePromo = i % 4 == 0;
      p.promoPrice = p.enablePromo ? p.price - 2 : 0;
      // Thirteen digits that differ only in the last five; the value needs 64 bits, hence the LL.
      p.barcodes = {std::to_string(8850000000000LL + i)};
      p.categoryId = "c_" + std::to_string(i % 20);
      products.push_back(std::move(p));
    }
    index.replaceAll(products);
    touchCatalog(hub.catalog);
  }
  // The run's first page pays Qt's font and style start-up, which has
  // nothing to do with the catalogue: the page opens once before it fills.
  void warmUp() {
    auto* page = openPage();
    page->tabs()->setCurrentIndex(1);
    settle();
    pages.window->repaint();
    pages.closePages();
    // Gone for good, so that it follows the catalogue no more.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  PromotionsPage* openPage() {
    // The callbacks capture this world, so the page must be gone before the world is. push and
    // back do nothing, which keeps the run on this page.
    auto* page = new PromotionsPage(
        {.stores = {.shared = hub,
                    .promotions = [this]() -> PromotionStore& { return hub.promotionStoreProvider(); },
                    .rules = hub.promotionsProvider(),
                    .clock = hub.clock()},
         .permissions = hub.staffPermissionsProvider(),
         .checks = settingChecksOver(hub),
         .skuPrices = SkuPromoPriceService(patches, hub.catalog),
         .scheduler = loop,
         .categories = [this] { return hub.catalog.categoriesProvider.value(); },
         .push = [](const std::string&) {},
         .back = [] {}});
    pages.navigator->push(page);
    return page;
  }
  void settle() { bench::settlePage(loop); }
  void turn(const std::function<void()>& action) { bench::timedPageTurn(loop, action); }
  void until(const std::function<bool()>& done) { bench::pageUntil(loop, done); }

  // First, because the members below are built over it and it has to outlive them.
  bench::TimedLoop loop;
  FixedClock clock{DateTime::local(2026, 3, 5, 12, 0)};
  MemoryLogger logger;
  MemoryPreferences preferences;
  bench::BenchDeviceFence device{folder, loop};
  bench::BenchCloud cloud{loop, clock, logger, device.scope, device.fence};
  ShopServicesComposition hub;
  DurableTextStore durable;
  ShopProductPatchStore patches;
  // Last, so that it is destroyed first, while the hub, stores and loop that its pages use still
  // exist.
  bench::BenchPageWindow pages{loop};
};

// Opens the promotions page on its promo-price tab, switches rows and all
// products, then types a barcode into the product chooser.
void BM_PromoProducts100k(benchmark::State& state) {
  PromoWorld world;
  // The limit matches the 16 ms goal of the targets; takeStep prints the long turns under the name
  // of the step they fell in.
  world.loop.keepTurnsOver(16);
  std::map<std::string, double> longest;
  std::map<std::string, double> longestCpu;
  std::map<std::string, double> wall;
  // Closes a step: its longest turn in wall and CPU time is taken from the loop, which leaves the
  // next step to start afresh, and its whole duration is counted from start.
  auto takeStep = [&](const std::string& step, std::chrono::steady_clock::time_point start) {
    bench::printLongTurns(world.loop, step);
    longest[step] = world.loop.takeLongestTurn().wallMs;
    longestCpu[step] = world.loop.takeLongestCpuMs();
    wall[step] = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  };
  for (auto _ : state) {
    world.settle();
    // Taken and dropped, so that the set-up and the settling above are not charged to the first
    // step.
    world.loop.takeLongestTurn();
    world.loop.takeLongestCpuMs();
    auto start = std::chrono::steady_clock::now();
    PromotionsPage* page = nullptr;
    world.turn([&] { page = world.openPage(); });
    world.settle();
    world.turn([&] { page->tabs()->setCurrentIndex(1); });
    SkuPromoTab* tab = page->skuTab();
    // Both conditions matter: the rows must all be there and the sort must be over before the step
    // counts as shown.
    world.until([&] { return !tab->sorting() && tab->model()->rowCount() == kPromoProducts; });
    // repaint() draws at once, where update() would only queue the drawing, so the cost of
    // painting lands in this turn and in this step.
    world.turn([&] { world.pages.window->repaint(); });
    takeStep("open promo tab", start);

    start = std::chrono::steady_clock::now();
    // Rows 0, 4999, 9998 up to 94,981, spread over the whole list and inside its 100,000 rows.
    // Each switch is a turn of its own.
    for (int i = 0; i < 20; ++i) world.turn([&] { tab->toggleRow(i * 4999); });
    world.settle();
    world.turn([&] { world.pages.window->repaint(); });
    takeStep("row switch", start);

    start = std::chrono::steady_clock::now();
    world.turn([&] { tab->bulkToggle(true); });
    // The bulk change goes on after the call that starts it, so the step ends only when the tab
    // reports that it has stopped.
    world.until([&] { return !tab->bulkRunning(); });
    world.turn([&] { world.pages.window->repaint(); });
    takeStep("all on", start);

    start = std::chrono::steady_clock::now();
    auto picked = pickProducts(page, world.hub.catalog, world.loop, {"p_1", "p_2"});
    world.settle();
    ProductMultiPickDialog* dialog = nullptr;
    // The dialog is reached through the window's children, and the last one found is kept. The
    // lines below need it to be open by now.
    for (auto* d : world.pages.window->findChildren<ProductMultiPickDialog*>()) dialog = d;
    // Drops the turns spent opening the dialog, so the longest turn of this step is about typing
    // alone. The wall time still counts from before the opening.
    world.loop.takeLongestTurn();
    world.loop.takeLongestCpuMs();
    QLineEdit* search = dialog->box()->search();
    // Read as a barcode prefix, the first eight digits fit all 100,000 products. The ninth leaves
    // 10,000, the tenth 1,000, the eleventh 100, and the full text only 8850000009990 to
    // 8850000009999.
    const std::string typed = "885000000999";
    ProductMatchModel* matches = dialog->box()->model();
    // Grows the text by one digit per turn and waits for the matching to end, so that no keystroke
    // overlaps the work of the one before.
    for (size_t i = 1; i <= typed.size(); ++i) {
      world.turn([&] { search->setText(QString::fromStdString(typed.substr(0, i))); });
      world.until([&] { return !matches->matching(); });
    }
    // Emptying the field is measured as part of the same step.
    world.turn([&] { search->clear(); });
    world.until([&] { return !matches->matching(); });
    world.turn([&] { world.pages.window->repaint(); });
    takeStep("chooser keystroke", start);

    // Closing the page stays out of the benchmark's own time; the counters were already taken.
    state.PauseTiming();
    world.pages.closePages();
    state.ResumeTiming();
  }
  // These names are built from a prefix and the step, and the targets below look them up by the
  // same text.
  for (const auto& [step, ms] : longest) state.counters["longest_turn_ms " + step] = ms;
  for (const auto& [step, ms] : longestCpu) state.counters["longest_cpu_ms " + step] = ms;
  for (const auto& [step, ms] : wall) state.counters["wall_ms " + step] = ms;
  state.SetLabel("100,000 products, 1280 x 800 offscreen");
}
// With a fixed iteration count the library adds "/iterations:1" to the reported name, which is why
// the targets spell it that way.
BENCHMARK(BM_PromoProducts100k)->Unit(benchmark::kMillisecond)->Iterations(1);
// step must be a string literal, since it is joined to its neighbours at compile time.
#define TAMBERLO_PROMO_TURN(step)                                                                         \
  TAMBERLO_BENCH_TARGET(.benchmark = "BM_PromoProducts100k/iterations:1",                                 \
                        .label = "promo prices: longest turn, " step, .counter = "longest_turn_ms " step, \
                        .target = 16, .unit = "ms")
#define TAMBERLO_PROMO_CPU(step)                                                                             \
  TAMBERLO_BENCH_TARGET(.benchmark = "BM_PromoProducts100k/iterations:1",                                    \
                        .label = "promo prices: longest turn CPU, " step, .counter = "longest_cpu_ms " step, \
                        .target = 16, .unit = "ms")
// A step renamed in the benchmark has to be renamed here too, in both the wall and the CPU list.
TAMBERLO_PROMO_TURN("open promo tab");
TAMBERLO_PROMO_TURN("row switch");
TAMBERLO_PROMO_TURN("all on");
TAMBERLO_PROMO_TURN("chooser keystroke");
TAMBERLO_PROMO_CPU("open promo tab");
TAMBERLO_PROMO_CPU("row switch");
TAMBERLO_PROMO_CPU("all on");
TAMBERLO_PROMO_CPU("chooser keystroke");

}  // namespace
}  // namespace tamberlo
