/*
 * Runs a product import and a member import through their admin pages, as a tap on the button
 * would, and reports how long the loop was held and how long the import took. Each benchmark fills
 * a shop with half of the records its file names, pushes the page, lets it settle and calls
 * timeImport, which starts the import, presses the confirm button and waits for the end. Barcodes
 * and phones are built by the same rule in the file and in the shop, so the first half of the rows
 * finds a match. The figures become counters, which the targets at the end look up by name.
 */
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPushButton>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "app/hub_page_parts.hpp"
#include "app/staff_access_over.hpp"
#include "app/till_state_access_over.hpp"
#include "bench/support/bench_cloud.hpp"
#include "bench/support/bench_device.hpp"
#include "bench/support/bench_page_window.hpp"
#include "bench/support/bench_targets.hpp"
#include "bench/support/bench_till.hpp"
#include "bench/support/bench_till_page.hpp"
#include "bench/support/page_turns.hpp"
#include "bench/support/timed_loop.hpp"
#include "core/storage/durable_text_store.hpp"
#include "features/admin/catalog/admin_products_page.hpp"
#include "features/admin/members/admin_members_page.hpp"
#include "platform/async/background.hpp"
#include "platform/storage/sqlite_preferences.hpp"
#include "services/catalog/patches/shop_product_patch_store.hpp"
#include "services/members/member_row_store.hpp"

namespace tamberlo {
namespace {

namespace fs = std::filesystem;

// The catalogue must stay half of the rows: the check after the import expects 50,000 + 100,000 /
// 2 = 100,000 products, which is right only while the file's first half covers exactly the
// products held. The member counts below keep the same ratio.
constexpr int kImportRows = 100'000;
constexpr int kImportCatalogue = 50'000;
constexpr int kMemberImportRows = 10'000;
constexpr int kMembersHeld = 5'000;

// Shared by the file and the catalogue, so row i and product i carry the same code: 0 gives
// 8851000000000 and 99,999 gives 8851000099999. The sum needs 64 bits, hence the LL.
std::string importBarcode(int i) { return std::to_string(8851000000000LL + i); }

// A year's catalogue as a shop keeps it in a spreadsheet: the first half
// of the rows are products the till already has (found by barcode), the
// rest new ones.
std::string productFile() {
  std::string text = "ชื่อสินค้า,บาร์โค้ด,ราคาขาย,ต้นทุน,หมวดหมู่,หน่วย,สต็อก,มีVAT\n";
  for (int i = 0; i < kImportRows; ++i) {
    // The values cycle with different periods, so rows differ in more than their number. Row 95
    // has price 10 + 5 = 15, cost 5 + 15 = 20, category 35, stock 25 and no VAT, as 95 is not a
    // multiple of 3.
    text += "สินค้านำเข้า " + std::to_string(i) + "," + importBarcode(i) + "," + std::to_string(10 + i % 90) + "," +
            std::to_string(5 + i % 40) + ",หมวด " + std::to_string(i % 60) + ",ชิ้น," + std::to_string(i % 70) + "," +
            (i % 3 == 0 ? "1" : "0") + "\n";
  }
  return text;
}

// A member file: the first half of the rows are members the shop has, with
// other points; the rest new members.
std::string memberFile() {
  std::string text = "ชื่อ,เบอร์โทร,แต้ม\n";
  for (int i = 0; i < kMemberImportRows; ++i) {
    // Points run from 1 to 300 and are never 0. The members held start with 0 points, so each
    // matched row is a real change.
    text +=
        "สมาชิก " + std::to_string(i) + ",08" + std::to_string(10000000 + i) + "," + std::to_string(i % 300 + 1) + "\n";
  }
  return text;
}

// The file read off the loop, as the picker reads it, and handed out shared
// as the picker hands it out.
TextFiles picking(Scheduler& scheduler, std::string text) {
  // The lambda keeps the text alive for as long as the page holds it, and each pick copies it on
  // the worker, so the copy of a large file costs the loop nothing. The scheduler is held by
  // reference and must outlive the returned object.
  return {.pick = [&scheduler, text = std::make_shared<const std::string>(std::move(text))] {
    return runInBackground(scheduler, [text] { return PickedText(std::make_shared<const std::string>(*text)); });
  }};
}

// Whether the confirm button of an open dialog was found and clicked.
bool confirmImport() {
  // Searches the whole application, since the dialog need not be a child of the page. The label
  // must equal the dialog's text exactly. The loop ends with the click because that may delete
  // widgets whose pointers are still in this list.
  for (QWidget* widget : QApplication::allWidgets()) {
    auto* button = qobject_cast<QPushButton*>(widget);
    if (button && button->isVisible() && button->text() == "นำเข้า") {
      button->click();
      return true;
    }
  }
  return false;
}

// Times in milliseconds. The task names the turn with the longest wall time; the longest CPU time
// is taken separately and may belong to another turn. One caller fills the fields by position, so
// their order matters.
struct ImportFigures {
  double longestMs = 0;
  double longestCpuMs = 0;
  double wallMs = 0;
  std::string task;
};

// Everything from the tap on the import button to the notice, every turn
// of the loop and every Qt pass timed.
ImportFigures timeImport(bench::TimedLoop& loop, const std::function<void()>& start,
                         const std::function<bool()>& done) {
  // Taking the figures also clears them, so turns spent on building and settling the page do not
  // count towards the import.
  loop.takeLongestTurn();
  loop.takeLongestCpuMs();
  loop.keepTurnsOver(16);
  const auto begin = std::chrono::steady_clock::now();
  bench::timedPageTurn(loop, start);
  bool confirmed = false;
  bench::pageUntil(loop, [&] {
    // The dialog may take several turns to appear, so the button is looked for on each check until
    // it is clicked. Only then is the end condition asked: before the click the page may already
    // look idle, and the wait would end with nothing imported. The click runs inside measure so
    // that its handlers count as a turn.
    if (!confirmed) {
      loop.measure([&] { confirmed = confirmImport(); });
      return false;
    }
    return done();
  });
  ImportFigures figures;
  figures.wallMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count();
  const bench::LoopTurn longest = loop.takeLongestTurn();
  figures.longestMs = longest.wallMs;
  figures.task = longest.task;
  figures.longestCpuMs = loop.takeLongestCpuMs();
  bench::printLongTurns(loop, "import");
  return figures;
}

void report(benchmark::State& state, const ImportFigures& figures) {
  state.counters["longest_turn_ms"] = figures.longestMs;
  state.counters["longest_cpu_ms"] = figures.longestCpuMs;
  state.counters["wall_ms"] = figures.wallMs;
  // A task's description can be long; the label keeps its first 160 bytes.
  state.SetLabel("longest: " + figures.task.substr(0, 160));
}

// A back-office device with half a year's catalogue on a file store.
struct ProductImportWorld : bench::BenchDeviceFolder {
  // The base class creates the folder before any member is built, so the preferences can open
  // their file in it.
  ProductImportWorld()
      : BenchDeviceFolder("product-import"),
        preferences((folder / "preferences.sqlite").string(), logger, std::chrono::seconds(5), {}),
        hub(preferences, device.fence, loop, clock, logger),
        durable(preferences, device.fence),
        patches(cloud.services, durable, preferences) {
    hub.attachStoreCloud(cloud.storeCloud, cloud.listSync, [] { return nullptr; });
    hub.sessionProvider.set(StoreSession{.storeId = bench::kShop,
                                         .storeName = "ร้าน",
                                         .staffId = "st_1",
                                         .staffName = "แก้ว",
                                         .isAdmin = true,
                                         .staffRole = StaffRole::owner});
    // The index is bound to the store before it is filled, and the stock ledger is then loaded
    // from the same list, so both know the same products.
    CatalogIndex& index = hub.catalog.catalogIndexProvider();
    index.bindStore(bench::kShop);
    std::vector<Product> products;
    products.reserve(kImportCatalogue);
    for (int i = 0; i < kImportCatalogue; ++i) {
      Product p;
      p.id = "p_" + std::to_string(i);
      p.storeId = bench::kShop;
      // The name differs from the one in the file while the price of product i equals that of row
      // i, so the barcode is what ties the two together.
      p.name = "สินค้าเดิม " + std::to_string(i);
      p.price = 10 + i % 90;
      p.barcodes = {importBarcode(i)};
      products.push_back(std::move(p));
    }
    index.replaceAll(products);
    hub.stockLedgerProvider().hydrateFrom(products);
  }

  // Declaration order matters: later members take references to earlier ones, and destruction runs
  // backwards. The window comes last so that it goes while the hub and the loop still exist.
  bench::TimedLoop loop;
  FixedClock clock{DateTime::local(2026, 3, 5, 12, 0)};
  MemoryLogger logger;
  SqlitePreferences preferences;
  bench::BenchDeviceFence device{folder, loop};
  bench::BenchCloud cloud{loop, clock, logger, device.scope, device.fence};
  ShopServicesComposition hub;
  DurableTextStore durable;
  ShopProductPatchStore patches;
  bench::BenchPageWindow pages{loop};
};

// A 100,000-row product file imported from the product list, over 50,000
// products: parsed, matched, applied and stored.
void BM_ProductImport100k(benchmark::State& state) {
  ProductImportWorld world;
  ImportFigures figures;
  for (auto _ : state) {
    AdminProductsPage* page = nullptr;
    bench::timedPageTurn(world.loop, [&] {
      page = new AdminProductsPage({.shared = world.hub,
                                    .ledger = world.hub.stockLedgerProvider(),
                                    .clock = world.clock,
                                    .import = productImportOver(world.hub, world.loop, world.patches),
                                    .scheduler = world.loop,
                                    .files = picking(world.loop, productFile())});
      world.pages.navigator->push(page);
    });
    // The first load of 50,000 products has to finish here, or its turns would be charged to the
    // import.
    bench::pageUntil(world.loop, [&] { return page->settled(); });
    figures = timeImport(
        world.loop, [&] { page->importProducts(); }, [&] { return !page->importing() && page->settled(); });
    // Shows that the matching worked: if no row had found its product, all 100,000 would have been
    // added and the index would hold 150,000.
    if (world.hub.catalog.catalogIndexProvider().length() != size_t(kImportCatalogue + kImportRows / 2)) {
      state.SkipWithError("the import did not reach the catalogue");
      return;
    }
  }
  report(state, figures);
}
// One iteration only, because the import changes the catalogue: a second run would find every row
// already there and add nothing.
BENCHMARK(BM_ProductImport100k)->Unit(benchmark::kMillisecond)->Iterations(1);

// A 10,000-row member file imported from the members page over 5,000
// members: half of the rows change members' points, half add members.
void BM_MemberImport10k(benchmark::State& state) {
  bench::benchApplication();
  const fs::path folder = fs::temp_directory_path() / ("tamberlo-member-import-" + std::to_string(::getpid()));
  fs::create_directories(folder);
  {
    // On a file, as the app keeps it: its commits run on workers.
    bench::BasicBenchTill<bench::TimedLoop, SqlitePreferences> till(folder);
    std::vector<std::pair<std::string, std::string>> held;
    for (int i = 0; i < kMembersHeld; ++i) {
      Member member;
      member.id = "m_" + std::to_string(i);
      member.storeId = bench::kShop;
      member.name = "สมาชิกเดิม " + std::to_string(i);
      member.phone = "08" + std::to_string(10000000 + i);
      member.points = 0;
      held.emplace_back(MemberRowStore::keyFor(MemberRowKind::Member, bench::kShop, member.id), member.toJson().dump());
    }
    // The rows are stored before the member store is first asked for on the next line, so that it
    // finds them when it loads. The wait then lasts until all 5,000 are published.
    till.preferences.setStrings(held);
    till.hub.memberStoreProvider();
    till.loop.runUntil([&] { return till.hub.membersProvider.value().size() == size_t(kMembersHeld); },
                       std::chrono::minutes(2));
    // Declared after the till, so the window is destroyed first.
    bench::BenchPageWindow pages{till.loop};
    ImportFigures figures;
    for (auto _ : state) {
      AdminMembersPage* page = nullptr;
      bench::timedPageTurn(till.loop, [&] {
        ShopServicesComposition& hub = till.hub;
        page = new AdminMembersPage({.shared = hub,
                                     .access = staffAccessOver(hub),
                                     .till = tillStateAccessOf(hub),
                                     .import = memberImportOver(hub, hub.scheduler()),
                                     .log = hub.shopNotificationLogProvider(),
                                     .scheduler = hub.scheduler(),
                                     .clock = hub.clock(),
                                     .files = picking(till.loop, memberFile())});
        pages.navigator->push(page);
      });
      bench::settlePage(till.loop);
      figures = timeImport(
          till.loop, [&] { page->importMembers(); },
          [&] { return !page->importing() && till.hub.membersProvider.value().size() >= size_t(kMemberImportRows); });
      // The store's write and push follow the notice.
      bench::pageUntil(till.loop, [&] { return !till.hub.memberStoreProvider().pushPending(bench::kShop); });
      // timeImport has already taken its longest turn, so this one covers only what ran after the
      // notice. If it is longer, it replaces the turn and its task; the CPU and wall figures stay
      // those of the import up to the notice.
      const bench::LoopTurn after = till.loop.takeLongestTurn();
      if (after.wallMs > figures.longestMs) figures = {after.wallMs, figures.longestCpuMs, figures.wallMs, after.task};
      bench::printLongTurns(till.loop, "member store write");
    }
    report(state, figures);
  }
  // The till and the window went with the block above, so they no longer use the folder.
  fs::remove_all(folder);
}
BENCHMARK(BM_MemberImport10k)->Unit(benchmark::kMillisecond)->Iterations(1);

// The suffix is what Google Benchmark appends to the name for Iterations(1); it and the counter
// names set in report must match here.
TAMBERLO_BENCH_TARGET(.benchmark = "BM_ProductImport100k/iterations:1",
                      .label = "product import, 100,000 rows: longest turn", .counter = "longest_turn_ms", .target = 16,
                      .unit = "ms");
TAMBERLO_BENCH_TARGET(.benchmark = "BM_ProductImport100k/iterations:1",
                      .label = "product import, 100,000 rows: longest turn CPU", .counter = "longest_cpu_ms",
                      .target = 16, .unit = "ms");
// Wall time is listed without a target.
TAMBERLO_BENCH_TARGET(.benchmark = "BM_ProductImport100k/iterations:1", .label = "product import, 100,000 rows: wall",
                      .counter = "wall_ms", .unit = "ms");
TAMBERLO_BENCH_TARGET(.benchmark = "BM_MemberImport10k/iterations:1",
                      .label = "member import, 10,000 rows: longest turn", .counter = "longest_turn_ms", .target = 16,
                      .unit = "ms");
TAMBERLO_BENCH_TARGET(.benchmark = "BM_MemberImport10k/iterations:1",
                      .label = "member import, 10,000 rows: longest turn CPU", .counter = "longest_cpu_ms",
                      .target = 16, .unit = "ms");
TAMBERLO_BENCH_TARGET(.benchmark = "BM_MemberImport10k/iterations:1", .label = "member import, 10,000 rows: wall",
                      .counter = "wall_ms", .unit = "ms");

}  // namespace
}  // namespace tamberlo
