/*
 * Measures how fast three report pages open and answer over a year of 100,000 bills. A world
 * object fills the sale queue and the catalogue before timing starts, then the benchmark opens the
 * pages one on top of another, driving the loop turn by turn. After each step the longest turn is
 * taken from the loop and reset, so the order of steps and resets decides what a figure covers.
 * The figures become counters, and the targets at the end find them by name.
 */
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <map>

#include "app/hub_page_parts.hpp"
#include "app/staff_access_over.hpp"
#include "bench/support/bench_cloud.hpp"
#include "bench/support/bench_page_window.hpp"
#include "bench/support/bench_targets.hpp"
#include "bench/support/bench_till_page.hpp"
#include "bench/support/page_turns.hpp"
#include "bench/support/timed_loop.hpp"
#include "features/admin/reports/report_data_holders.hpp"
#include "features/admin/reports/sales/admin_sales_overview_page.hpp"
#include "features/admin/reports/sales/admin_sales_profit_page.hpp"
#include "features/admin/reports/shop_report/admin_shop_report_page.hpp"
#include "services/reports/report_shop_time.hpp"
#include "services/sync/sale_cloud_sync.hpp"

namespace tamberlo {
namespace {

constexpr int kReportPagesSales = 100000;
constexpr int kReportPagesProducts = 100000;
constexpr const char* kReportPagesShop = "0812223333";

// 100,000 bills of the shop over the 365 days of the clock's year, each
// of two lines out of 100,000 products, a tenth with a counter service.
std::vector<Sale> reportPagesYear(const DateTime& now) {
  // Bills come newest first, the first one at the given moment.
  std::vector<Sale> sales;
  sales.reserve(kReportPagesSales);
  for (int i = 0; i < kReportPagesSales; ++i) {
    Sale sale;
    sale.id = "s" + std::to_string(i);
    sale.receiptNo = "INV-" + std::to_string(100000 + i);
    sale.storeId = kReportPagesShop;
    sale.soldBy = "st_" + std::to_string(i % 4);
    // 364 days are 524,160 minutes, so bills lie about 5.24 minutes apart, some 275 a day. The
    // last is 524,154 minutes back, at 23:06 on 1 January in shop time, which keeps the whole set
    // inside the calendar year. The product passes 52 billion, so it is worked out in 64 bits.
    sale.createdAt = now.toUtc().subtract(std::chrono::minutes(int64_t(i) * 364 * 24 * 60 / kReportPagesSales));
    for (int l = 0; l < 2; ++l) {
      CartLine line;
      line.lineId = "l" + std::to_string(l);
      // 7 shares no factor with 100,000, so over all bills each line position meets every product
      // once, and each product is sold twice. Bill 1 holds p7 and p20.
      line.productId = "p" + std::to_string((i * 7 + l * 13) % kReportPagesProducts);
      line.name = "สินค้า " + std::to_string((i * 7 + l * 13) % kReportPagesProducts);
      line.qty = 1 + i % 3;
      line.unitPrice = 10 + i % 90;
      sale.lines.push_back(line);
    }
    // The id carries the bill's number, so the 10,000 service lines have distinct ids, none of
    // them in the catalogue.
    if (i % 10 == 0) {
      CartLine service;
      service.productId = "svc_topup_" + std::to_string(i);
      service.name = "เติมเงิน AIS";
      service.qty = 1;
      service.unitPrice = 100;
      sale.lines.push_back(service);
    }
    // The total is summed from the lines, service included, so that subtotal, total and the single
    // payment agree.
    double total = 0;
    for (const CartLine& line : sale.lines) total += line.lineAmount();
    sale.subtotal = sale.total = total;
    sale.payments = {
        PaymentSplit{.method = i % 3 == 0 ? PaymentMethod::promptPay : PaymentMethod::cash, .amount = total}};
    sale.cloudSynced = true;
    sales.push_back(std::move(sale));
  }
  return sales;
}

// Ids and names follow the same pattern as the bill lines, so every product line finds its entry
// here.
std::vector<Product> reportPagesCatalog() {
  std::vector<Product> products;
  products.reserve(kReportPagesProducts);
  for (int i = 0; i < kReportPagesProducts; ++i) {
    Product product;
    product.id = "p" + std::to_string(i);
    product.storeId = kReportPagesShop;
    product.name = "สินค้า " + std::to_string(i);
    product.price = 10 + i % 90;
    // Every fourth product has a cost of 0; the others cost 5 to 64. The two cycles differ in
    // length, so some products cost more than their price: product 90 has price 10 and cost 35.
    product.cost = i % 4 == 0 ? 0 : 5 + i % 60;
    products.push_back(std::move(product));
  }
  return products;
}

// A base, so that it runs before any member of the world is built: Qt needs its application object
// before the first widget.
struct ReportPagesApplication {
  ReportPagesApplication() { bench::benchApplication(); }
};

// A till with a year of sales, a 100,000-product catalogue and the report
// holders over an embedded cloud, all on the bench's timed loop.
struct ReportPagesWorld : ReportPagesApplication {
  // saleCloud is built over cloud, and reports over hub, cloud and saleCloud, so those
  // declarations have to keep their order.
  ReportPagesWorld()
      : saleCloud(cloud.services, {}),
        reports({.session = hub.sessionProvider,
                 .queue = hub.saleQueueProvider(),
                 .saleCloud = saleCloud,
                 .supplements = {.cloud = cloud.storeCloud,
                                 .preferences = prefs,
                                 .members = hub.memberStoreProvider(),
                                 .scheduler = loop},
                 .scheduler = loop,
                 .clock = clock}) {
    hub.attachStoreCloud(cloud.storeCloud, cloud.listSync, [] { return nullptr; });
    hub.sessionProvider.set(StoreSession{.storeId = kReportPagesShop,
                                         .storeName = "ร้าน",
                                         .staffId = "st_1",
                                         .staffName = "แก้ว",
                                         .staffRole = StaffRole::owner});
    MemorySaleQueue& queue = hub.saleQueueProvider();
    // The queue finishes loading the shop before the bills are merged in.
    auto hydrated = queue.hydrate(kReportPagesShop);
    loop.runUntil([&] { return hydrated.isDone(); });
    queue.mergeRemoteSales(reportPagesYear(clock.now()));
    // Waits for the writing of the merged bills to end, so that it does not run on into the
    // measured turns.
    auto flushed = queue.flushPersist();
    loop.runUntil([&] { return flushed.isDone(); });
    hub.catalog.catalogIndexProvider().bindStore(kReportPagesShop);
    hub.catalog.catalogIndexProvider().replaceAll(reportPagesCatalog());
    hub.catalog.catalogRevisionProvider.set(1);
    // 16:00 UTC is already 23:00 in the shop, still 31 December, so the year period is 2026 and
    // takes in every bill.
    const CivilDate today = reportShopDay(clock.now());
    reports.reportPeriod().set(ReportPeriod::year(today));
  }
  // Each call makes a new bundle over the same hub, report holders and loop, so a period set on
  // reports is shared by the open pages. go and push do nothing: a page cannot lead the run
  // elsewhere.
  ReportPageServices services() {
    return {.shared = hub,
            .access = staffAccessOver(hub),
            .stores = reportStoresOver(hub, hub.scheduler()),
            .reports = reports,
            .scheduler = loop,
            .clock = clock,
            .logger = hub.logger(),
            .files = {},
            .go = [](const std::string&) {},
            .push = [](const std::string&) {}};
  }
  void settle() { bench::settlePage(loop); }
  void turn(const std::function<void()>& action) { bench::timedPageTurn(loop, action); }
  // Short slices: a page built over several turns queues its next part on
  // Qt, which runs between slices, as the program's loop interleaves them.
  void until(const std::function<bool()>& done) {
    bench::pageUntil(loop, done, std::chrono::milliseconds(5), std::chrono::milliseconds(0));
  }
  // The slowest keystroke's rows, in ms.
  double type(QLineEdit* field, const QString& text, const std::function<bool()>& settled) {
    // The settled condition is waited for through until, so typing uses the same short slices as
    // the rest.
    return bench::typeKeys(loop, *pages.window, field, text, [&] { until(settled); });
  }

  // Declared first and so destroyed last, after everything built over it.
  bench::TimedLoop loop;
  MemoryPreferences prefs;
  bench::BenchNoMarkers markers;
  LocalShopCloudScope scope{markers};
  // Built over the two members above; hub and cloud take it in turn.
  AccountDeletionLocalFence fence{markers, scope};
  FixedClock clock{DateTime::utc(2026, 12, 31, 16, 0)};  // 23:00 on the last day, shop time
  MemoryLogger logger;
  ShopServicesComposition hub{prefs, fence, loop, clock, logger};
  bench::BenchCloud cloud{loop, clock, logger, scope, fence};
  SaleCloudSync saleCloud;
  ReportDataHolders reports;
  // Destroyed first, while the holders and the hub that its pages use are still alive.
  bench::BenchPageWindow pages{loop};
};

double msSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// Opening the sales overview, the profit page and the receipts report over
// a year of 100,000 bills, then typing a search on the last two.
void BM_ReportPagesYear(benchmark::State& state) {
  ReportPagesWorld world;
  std::map<std::string, double> longest;
  std::map<std::string, double> longestCpu;
  // Taking the values also clears them, so a step covers the turns since the last take, whichever
  // code ran in between.
  auto takeStep = [&](const std::string& step) {
    longest[step] = world.loop.takeLongestTurn().wallMs;
    longestCpu[step] = world.loop.takeLongestCpuMs();
  };
  // The merged period list is ready before the pages open, as after a visit
  // to any report.
  Subscription keep = world.reports.periodReportSales().listen([](const ReportSalesList&) {});
  // The year holds all the bills, so the list is complete at exactly 100,000. keep stays
  // subscribed until the function ends.
  world.until([&] { return world.reports.periodReportSales().value()->size() == kReportPagesSales; });
  // Done outside the loop, so that its cost falls in no step.
  world.pages.drawKitOnce();
  for (auto _ : state) {
    world.loop.takeLongestTurn();
    world.loop.takeLongestCpuMs();
    auto start = std::chrono::steady_clock::now();
    AdminSalesOverviewPage* overview = nullptr;
    // The page is built inside the turn, so its constructor counts towards the longest turn.
    world.turn([&] { world.pages.navigator->push(overview = new AdminSalesOverviewPage(world.services())); });
    // Having figures is not enough, as a page may show some while it computes newer ones; both
    // conditions are needed.
    world.until([&] { return overview->figures().has_value() && !overview->computing(); });
    world.turn([&] { world.pages.window->repaint(); });
    // Covers building the page, computing its figures and painting them.
    state.counters["overview_shown_ms"] = msSince(start);
    takeStep("overview");

    // A custom range of 365 days, not a calendar year: one bar a day with
    // bills, 364 of them.
    const CivilDate today = reportShopDay(world.clock.now());
    // From 31 December 2025 to 30 December 2026. The first day has no bills, and today's fall
    // outside.
    world.turn([&] { world.reports.reportPeriod().set(ReportPeriod(addDays(today, -365), addDays(today, -1))); });
    // The year view has 12 entries and cannot pass this test, so it holds only once the daily
    // figures have replaced the monthly ones.
    world.until([&] { return overview->figures() && overview->figures()->days.size() > 91 && !overview->computing(); });
    world.turn([&] { world.pages.window->repaint(); });
    state.counters["overview_365_bars"] = static_cast<double>(overview->figures()->days.size());
    takeStep("overview 365 days");
    // Back to the year, the year's list in place and shown before the next page.
    world.turn([&] { world.reports.reportPeriod().set(ReportPeriod::year(today)); });
    // The custom range leaves out today's bills, so its list is shorter than this; the full size
    // shows that the year's list is back.
    world.until([&] { return world.reports.periodReportSales().value()->size() == kReportPagesSales; });
    world.settle();
    // Twelve entries, one a month, mean that the page shows the year again.
    world.until(
        [&] { return overview->figures() && overview->figures()->days.size() == 12 && !overview->computing(); });
    world.settle();
    // Drops the turns spent returning to the year, which would otherwise count towards the profit
    // step.
    world.loop.takeLongestTurn();
    world.loop.takeLongestCpuMs();

    start = std::chrono::steady_clock::now();
    AdminSalesProfitPage* profit = nullptr;
    // The overview stays open underneath, so the profit page is measured with another report page
    // alive.
    world.turn([&] { world.pages.navigator->push(profit = new AdminSalesProfitPage(world.services())); });
    world.until([&] { return !profit->figures().receipts.empty() && !profit->computing(); });
    world.turn([&] { world.pages.window->repaint(); });
    state.counters["profit_shown_ms"] = msSince(start);
    takeStep("profit");
    // The field is found by its Qt object name, so renaming it in the page means changing it here.
    // Receipt numbers run from INV-100000 to INV-199999, and the full text fits 100 of them,
    // INV-123400 to INV-123499.
    state.counters["profit_keystroke_ms"] =
        world.type(profit->findChild<QLineEdit*>("profit_search"), "INV-1234", [&] { return !profit->computing(); });
    takeStep("profit search");

    start = std::chrono::steady_clock::now();
    AdminShopReportPage* receipts = nullptr;
    world.turn([&] {
      world.pages.navigator->push(receipts = new AdminShopReportPage(world.services(), ShopReportKind::receipts));
    });
    // Rows must be present as well as the page idle, since an idle page with no rows has not shown
    // the table yet.
    world.until([&] { return receipts->searchedRows() > 0 && !receipts->busy(); });
    world.turn([&] { world.pages.window->repaint(); });
    state.counters["receipts_shown_ms"] = msSince(start);
    takeStep("receipts");
    state.counters["receipts_keystroke_ms"] = world.type(receipts->findChild<QLineEdit*>("shop_report_search"),
                                                         "INV-1234", [&] { return !receipts->busy(); });
    // Read after the typing, so it shows how far the search narrowed the list.
    state.counters["receipts_found"] = static_cast<double>(receipts->searchedRows());
    takeStep("receipts search");
    // Closing the three pages is kept out of the benchmark's own time.
    state.PauseTiming();
    world.pages.closePages();
    state.ResumeTiming();
  }
  for (const auto& [step, ms] : longest) state.counters["longest_turn_ms " + step] = ms;
  for (const auto& [step, ms] : longestCpu) state.counters["longest_cpu_ms " + step] = ms;
  state.SetLabel("100,000 bills over the year period, 100,000 products, 1280 x 800 offscreen");
}
// The single fixed iteration adds "/iterations:1" to the reported name, and the targets rely on
// that.
BENCHMARK(BM_ReportPagesYear)->Unit(benchmark::kMillisecond)->Iterations(1);

// figure must equal a counter's name exactly; the goal is in milliseconds.
#define TAMBERLO_REPORT_PAGES_FIGURE(name, figure, goal)                                                      \
  TAMBERLO_BENCH_TARGET(.benchmark = "BM_ReportPagesYear/iterations:1", .label = (name), .counter = (figure), \
                        .target = (goal), .unit = "ms")
// Opening a page may take a second in all, and a keystroke 100 ms, while any single turn on the
// way is held to 16 ms.
TAMBERLO_REPORT_PAGES_FIGURE("overview: figures shown", "overview_shown_ms", 1000);
TAMBERLO_REPORT_PAGES_FIGURE("profit: figures shown", "profit_shown_ms", 1000);
TAMBERLO_REPORT_PAGES_FIGURE("receipts: table shown", "receipts_shown_ms", 1000);
TAMBERLO_REPORT_PAGES_FIGURE("profit: slowest keystroke's rows", "profit_keystroke_ms", 100);
TAMBERLO_REPORT_PAGES_FIGURE("receipts: slowest keystroke's rows", "receipts_keystroke_ms", 100);
// Each step's longest turn in wall time, and in the loop thread's CPU time
// (what the loop itself did, whatever kept it off its core).
#define TAMBERLO_REPORT_PAGES_TURN(step) \
  TAMBERLO_REPORT_PAGES_FIGURE("longest turn, " step, "longest_turn_ms " step, 16)
// Takes a string literal for step, joined at compile time into both the label and the counter's
// name.
#define TAMBERLO_REPORT_PAGES_CPU(step) \
  TAMBERLO_REPORT_PAGES_FIGURE("longest turn CPU, " step, "longest_cpu_ms " step, 16)
// These names repeat the ones given to takeStep, so a renamed or added step has to be changed in
// both lists.
TAMBERLO_REPORT_PAGES_TURN("overview");
TAMBERLO_REPORT_PAGES_TURN("overview 365 days");
TAMBERLO_REPORT_PAGES_TURN("profit");
TAMBERLO_REPORT_PAGES_TURN("profit search");
TAMBERLO_REPORT_PAGES_TURN("receipts");
TAMBERLO_REPORT_PAGES_TURN("receipts search");
TAMBERLO_REPORT_PAGES_CPU("overview");
TAMBERLO_REPORT_PAGES_CPU("overview 365 days");
TAMBERLO_REPORT_PAGES_CPU("profit");
TAMBERLO_REPORT_PAGES_CPU("profit search");
TAMBERLO_REPORT_PAGES_CPU("receipts");
TAMBERLO_REPORT_PAGES_CPU("receipts search");

}  // namespace
}  // namespace tamberlo
