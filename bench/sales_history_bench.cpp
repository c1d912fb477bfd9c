/*
 * Drives the sales history page offscreen over 100,000 generated bills and records how long each
 * step holds the loop. The world loads the bills into the sale queue and waits for them to be
 * stored before anything is measured. The benchmark then opens the page, scrolls, filters,
 * searches, voids a bill and opens the buyer form, running its actions as timed turns. After each
 * step the longest turn is taken from the loop and filed under the step's name, and the targets at
 * the end find their counters by those same names.
 */
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QScrollBar>
#include <optional>

#include "app/bill_services_composition.hpp"
#include "bench/support/bench_cloud.hpp"
#include "bench/support/bench_page_window.hpp"
#include "bench/support/bench_targets.hpp"
#include "bench/support/bench_till_page.hpp"
#include "bench/support/page_turns.hpp"
#include "bench/support/timed_loop.hpp"
#include "features/till/history/buyer_info_page.hpp"
#include "features/till/history/sale_detail_page.hpp"
#include "features/till/history/sales_history_model.hpp"
#include "features/till/history/sales_history_page.hpp"
#include "services/reports/merged_report_sales.hpp"
#include "services/reports/report_shop_time.hpp"
#include "services/tax/tax_buyer_store.hpp"

namespace tamberlo {
namespace {

constexpr int kHistorySales = 100000;
constexpr const char* kHistoryShop = "0812223333";

// 100,000 bills of one shop over the 365 days up to the clock's day.
std::vector<Sale> yearOfBills(const DateTime& now) {
  std::vector<Sale> sales;
  sales.reserve(kHistorySales);
  // The index decides every field, so each run gets the same bills. Bill 4, for example, has a
  // quantity of 1 + 4 % 3 = 2 at a price of 10 + 4 % 90 = 14, and so a total of 28.
  for (int i = 0; i < kHistorySales; ++i) {
    Sale sale;
    sale.id = "s" + std::to_string(i);
    // Numbers run from INV-100000 to INV-199999, so a hundred of them, INV-123400 to INV-123499,
    // begin with the INV-1234 that the search step types.
    sale.receiptNo = "INV-" + std::to_string(100000 + i);
    sale.storeId = kHistoryShop;
    // Bill 0 is the newest and the others go back about 5.26 minutes apart, cut to whole minutes:
    // bill 1 is 5 minutes old and bill 99,999 is 525,594. The product reaches about 52 billion,
    // past 32 bits, hence the int64_t.
    sale.createdAt = now.toUtc().subtract(std::chrono::minutes(int64_t(i) * 365 * 24 * 60 / kHistorySales));
    CartLine line;
    line.lineId = "l" + std::to_string(i);
    line.productId = "p" + std::to_string(i % 500);
    line.name = "สินค้า " + std::to_string(i % 500);
    line.qty = 1 + i % 3;
    line.unitPrice = 10 + i % 90;
    sale.lines = {line};
    sale.subtotal = sale.total = line.qty * line.unitPrice;
    if (i % 7 == 0) sale.memberName = "สมาชิก " + std::to_string(i % 1000);
    if (i % 50 == 0) {  // 2,000 tax invoices of 1,000 buyers for the form's import
      sale.buyerName = "บริษัท ผู้ซื้อ " + std::to_string(i % 1000);
      // Stays at 13 digits whatever the remainder: bill 50 gets 1000000000050.
      sale.buyerTaxId = std::to_string(1000000000000LL + i % 1000);
      sale.buyerAddress = "99 ถนนสุขุมวิท กรุงเทพฯ";
    }
    sale.cloudSynced = true;
    sales.push_back(std::move(sale));
  }
  return sales;
}

// The shop's book of tax-invoice buyers, synced with an embedded cloud on
// the bench's loop.
struct BenchBuyerBook {
  BenchBuyerBook(Scheduler& loop, Clock& clock, Logger& logger, Preferences& prefs, LocalShopCloudScope& scope,
                 AccountDeletionLocalFence& fence)
      : cloud(loop, clock, logger, scope, fence), book(prefs, fence, cloud.listSync, clock, logger) {}

  // Declared before the book, whose constructor takes the cloud's listSync.
  bench::BenchCloud cloud;
  TaxBuyerStore book;
};

// Made first: the world's widgets need the application.
struct HistoryApplication {
  HistoryApplication() { bench::benchApplication(); }
};

// The shop, its services and the window the page is shown in. HistoryApplication is a base and not
// a member because bases are constructed before all members, the window among them.
struct HistoryWorld : HistoryApplication {
  // The queue is hydrated before the bills are merged in, and their persist is flushed and waited
  // for here; otherwise that write could run during the measured steps. The merged report list is
  // bound last, when the queue already holds the year, and its filter lets each sale through.
  HistoryWorld() {
    hub.sessionProvider.set(StoreSession{.storeId = kHistoryShop,
                                         .storeName = "ร้าน",
                                         .staffId = "st_1",
                                         .staffName = "แก้ว",
                                         .staffRole = StaffRole::owner});
    MemorySaleQueue& queue = hub.saleQueueProvider();
    auto hydrated = queue.hydrate(kHistoryShop);
    loop.runUntil([&] { return hydrated.isDone(); });
    queue.mergeRemoteSales(yearOfBills(clock.now()));
    auto flushed = queue.flushPersist();
    loop.runUntil([&] { return flushed.isDone(); });
    merged.bind(kHistoryShop, &cloudState, [](const Sale&) { return true; });
  }
  // The callbacks capture this world and other fields are given its members, so the world has to
  // outlive the page. The refresh completes at once without fetching anything.
  SalesHistoryServices services() {
    return {
        .shared = hub,
        .saleQueue = hub.saleQueueProvider(),
        .staffPermissions = hub.staffPermissionsProvider(),
        .logger = hub.logger(),
        .taxBuyers = [this]() -> TaxBuyerStore& { return hub.taxBuyerStoreProvider(); },
        .bills = [this] { return billManagementService(hub); },
        .documents =
            [this] {
              return FinancialDocumentService(
                  {.scheduler = loop, .printer = hub.receiptPrinterProvider(), .settings = hub.shopSettingsProvider});
            },
        .scheduler = loop,
        .clock = clock,
        .sales = merged,
        .cloudState = cloudState,
        .refresh = [] { return Future<void>::done(); }};
  }
  void settle() { bench::settlePage(loop); }
  // Runs Qt's events as one timed turn, then the loop until `done`.
  void turn(const std::function<void()>& action) { bench::timedPageTurn(loop, action); }
  void until(const std::function<bool()>& done) {
    bench::pageUntil(loop, done, std::chrono::milliseconds(50), std::chrono::milliseconds(0));
  }

  // Members are built from top to bottom and later ones are given earlier ones, so the order
  // matters: merged needs the hub's queue. The window comes last and is therefore destroyed first,
  // before the services its pages use.
  bench::TimedLoop loop;
  MemoryPreferences prefs;
  bench::BenchNoMarkers markers;
  LocalShopCloudScope scope{markers};
  AccountDeletionLocalFence fence{markers, scope};
  FixedClock clock{DateTime::local(2026, 3, 5, 12, 0)};
  MemoryLogger logger;
  ShopServicesComposition hub{prefs, fence, loop, clock, logger};
  StateHolder<ReportSalesState> cloudState;
  MergedReportSales merged{loop, hub.saleQueueProvider()};
  BenchBuyerBook buyers{loop, clock, logger, prefs, scope, fence};
  bench::BenchPageWindow pages{loop};
};

// From the history button to its first rows painted, then the longest loop
// turn of each step a cashier takes over a year of 100,000 bills.
void BM_SalesHistory100k(benchmark::State& state) {
  // Built ahead of the timing loop, so loading the year is not part of the benchmark's time.
  HistoryWorld world;
  std::map<std::string, double> longest;
  double firstRows = 0;
  double pageMade = 0;
  double mergedMs = 0;
  std::map<std::string, double> longestCpu;
  // The step's longest turn, in wall and in the loop thread's CPU time.
  auto takeStep = [&](const std::string& step) {
    // Taking the longest turn also starts the next step afresh, so work done after one takeStep
    // counts in the following step.
    longest[step] = world.loop.takeLongestTurn().wallMs;
    longestCpu[step] = world.loop.takeLongestCpuMs();
    bench::printLongTurns(world.loop, step);
  };
  world.pages.drawKitOnce();
  // Turns past a third of a frame are printed with their tasks, by step.
  world.loop.keepTurnsOver(6);
  for (auto _ : state) {
    world.loop.takeLongestTurn();
    world.loop.takeLongestCpuMs();
    const auto start = std::chrono::steady_clock::now();
    SalesHistoryPage* page = nullptr;
    std::optional<double> mergedAt;
    Subscription mergedWatch;
    world.turn([&] {
      page = new SalesHistoryPage(world.services());
      world.pages.navigator->push(page);
      mergedWatch = world.merged.listen([&](const ReportSalesList& list) {
        // Later lists are ignored, as is a null or empty one: the figure is for the first list
        // with sales in it.
        if (!mergedAt && list && !list->empty()) {
          mergedAt = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        }
      });
    });
    // Reads the maximum without taking it, so making the page still counts in the "open" step.
    pageMade = world.loop.longestTurn().wallMs;
    world.until([&] { return page->model()->rowCount() > 0; });
    // repaint() paints before it returns, where update() would only schedule it, so the time read
    // next includes the drawing.
    world.turn([&] { world.pages.window->repaint(); });
    firstRows = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    // Opening lasts until the whole history is indexed.
    world.until([&] { return mergedAt.has_value() && !page->querying(); });
    mergedMs = *mergedAt;
    takeStep("open");

    QScrollBar* bar = page->list()->verticalScrollBar();
    for (int step = 0; step < 20; ++step)
      world.turn([&] {
        // Moves and paints in one turn, so each turn carries the full cost of a scroll step. The
        // bar stops at its maximum if 20 x 400 is further than the list goes.
        bar->setValue(bar->value() + 400);
        world.pages.window->repaint();
      });
    takeStep("scroll");

    world.turn([&] { page->setPeriod(ReportPeriod::year(reportShopDay(world.clock.now()))); });
    world.until([&] { return !page->querying(); });
    world.turn([&] { world.pages.window->repaint(); });
    takeStep("this year");
    state.counters["year_rows"] = page->model()->rowCount();

    auto* search = page->findChild<QLineEdit*>("history-search");
    for (QChar c : QString("INV-1234")) {
      world.turn([&] {
        // For these characters the Unicode value equals Qt's key code. The page has to stop
        // querying before the next key is sent, so the eight keys are not measured as one lump.
        QKeyEvent press(QEvent::KeyPress, c.unicode(), Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(search, &press);
      });
      world.until([&] { return !page->querying(); });
    }
    world.turn([&] { world.pages.window->repaint(); });
    takeStep("search");
    // Comes after the search step was taken, so clearing the field counts in "kind".
    world.turn([&] { search->clear(); });
    world.until([&] { return !page->querying(); });

    world.turn([&] { page->setKind(HistoryKind::sales); });
    world.until([&] { return !page->querying(); });
    world.turn([&] { world.pages.window->repaint(); });
    takeStep("kind");

    // Copied out of the model, as voiding the sale can change what row 0 holds.
    const SaleRow bill = page->model()->saleAt(0);
    world.turn([&] { page->openDetail(bill); });
    world.settle();
    // A placeholder that the next turn replaces with the real future before the wait reads it.
    Future<SaleRow> voided = Future<SaleRow>::value(nullptr);
    world.turn([&] { voided = world.hub.saleQueueProvider().voidSale(bill->id, bill->storeId, "ทดสอบระบบ"); });
    world.until([&] { return voided.isDone() && page->model()->rowCount() > 0; });
    world.turn([&] { world.pages.window->repaint(); });
    takeStep("open and void");

    // The tax invoice's buyer form over the same 100,000 stored sales.
    BuyerInfoPage* form = nullptr;
    world.turn([&] {
      // Given the world's own buyer book, synced with the embedded cloud, and not the one
      // services() hands to the page.
      form =
          new BuyerInfoPage({world.buyers.book, world.hub.saleQueueProvider(), world.loop, kHistoryShop}, BuyerInfo{});
      world.pages.navigator->push(form);
    });
    world.turn([&] { world.pages.window->repaint(); });
    // Until the past buyers are imported and the newest listed: the import
    // starts after the form's first frame, when the loading flag is still off.
    world.until([&] {
      // Looked up at each check and tested for null, since the list need not exist yet.
      auto* matches = form->findChild<QListView*>("buyer-matches");
      return matches && matches->model()->rowCount() > 0 && !form->loading();
    });
    world.turn([&] { world.pages.window->repaint(); });
    takeStep("tax invoice form");
    state.PauseTiming();
    world.pages.closePages();
    state.ResumeTiming();
  }
  state.counters["first_rows_ms"] = firstRows;
  state.counters["page_made_ms"] = pageMade;
  state.counters["merged_list_ms"] = mergedMs;
  for (const auto& [step, ms] : longest) state.counters["longest_turn_ms " + step] = ms;
  for (const auto& [step, ms] : longestCpu) state.counters["longest_cpu_ms " + step] = ms;
  state.SetLabel("100,000 bills over 365 days, 1280 x 800 offscreen");
}
// The fixed count of one puts /iterations:1 into the reported name, and the targets below use that
// name, so both have to change together.
BENCHMARK(BM_SalesHistory100k)->Unit(benchmark::kMillisecond)->Iterations(1);
// As fast as the page was before its icons came from the icon font.
TAMBERLO_BENCH_TARGET(.benchmark = "BM_SalesHistory100k/iterations:1", .label = "history: first rows painted",
                      .counter = "first_rows_ms", .target = 60, .unit = "ms");
TAMBERLO_BENCH_TARGET(.benchmark = "BM_SalesHistory100k/iterations:1", .label = "history: opening, longest turn CPU",
                      .counter = "longest_cpu_ms open", .target = 6, .unit = "ms");
// The first rows wait for the merged report list, so it has their budget.
TAMBERLO_BENCH_TARGET(.benchmark = "BM_SalesHistory100k/iterations:1", .label = "history: report list merged",
                      .counter = "merged_list_ms", .target = 100, .unit = "ms");
// Joins string literals at compile time, so the step has to be a literal spelled just as in
// takeStep: "scroll" gives the counter "longest_turn_ms scroll".
#define TAMBERLO_HISTORY_TURN(step)                                                                               \
  TAMBERLO_BENCH_TARGET(.benchmark = "BM_SalesHistory100k/iterations:1", .label = "history: longest turn, " step, \
                        .counter = "longest_turn_ms " step, .target = 16, .unit = "ms")
// The same turns in the loop thread's CPU time: what the loop itself did,
// whatever kept it off its core on a busy machine.
#define TAMBERLO_HISTORY_CPU(step)                                                                                    \
  TAMBERLO_BENCH_TARGET(.benchmark = "BM_SalesHistory100k/iterations:1", .label = "history: longest turn CPU, " step, \
                        .counter = "longest_cpu_ms " step, .target = 16, .unit = "ms")
TAMBERLO_HISTORY_TURN("open");
TAMBERLO_HISTORY_TURN("scroll");
TAMBERLO_HISTORY_TURN("this year");
TAMBERLO_HISTORY_TURN("search");
TAMBERLO_HISTORY_TURN("kind");
TAMBERLO_HISTORY_TURN("open and void");
TAMBERLO_HISTORY_TURN("tax invoice form");
TAMBERLO_HISTORY_CPU("open");
TAMBERLO_HISTORY_CPU("scroll");
TAMBERLO_HISTORY_CPU("this year");
TAMBERLO_HISTORY_CPU("search");
TAMBERLO_HISTORY_CPU("kind");
TAMBERLO_HISTORY_CPU("open and void");
TAMBERLO_HISTORY_CPU("tax invoice form");
TAMBERLO_BENCH_TARGET(.benchmark = "BM_SalesHistory100k/iterations:1", .label = "history: page made, longest turn",
                      .counter = "page_made_ms", .target = 16, .unit = "ms");

}  // namespace
}  // namespace tamberlo
