// The back office's tax pages over a busy shop: the adjustment summary over
// 100,000 sales (2,000 of them voided bills and credit notes) answering a
// keystroke in its search, and the purchase-tax book over 10,000 documents
// opening and answering a keystroke. No loop turn may pass 16 ms.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QLineEdit>

#include "app/hub_page_parts.hpp"
#include "app/shop_services_composition.hpp"
#include "app/staff_access_over.hpp"
#include "bench/support/bench_cloud.hpp"
#include "bench/support/bench_device.hpp"
#include "bench/support/bench_page_window.hpp"
#include "bench/support/bench_targets.hpp"
#include "bench/support/bench_till_page.hpp"
#include "bench/support/page_turns.hpp"
#include "bench/support/timed_loop.hpp"
#include "features/admin/bookkeeping/admin_purchase_tax_page.hpp"
#include "features/admin/bookkeeping/purchase_tax_list.hpp"
#include "features/admin/reports/report_data_holders.hpp"
#include "features/admin/reports/tax/sales_adjustment_summary_page.hpp"
#include "services/sync/sale_cloud_sync.hpp"
#include "services/sync/sale_row_store.hpp"

namespace tamberlo {
namespace {

// The sales, the purchase documents, the session and the hydration all use this one shop. A row
// under another shop would not belong to the signed-in session.
constexpr const char* kTaxShop = "0812223333";
constexpr int kTaxSales = 100000;
constexpr int kAdjustmentEvery = 50;  // 2,000 of 100,000
constexpr int kPurchaseDocuments = 10000;

// Makes sale i of the shop, the same on each run. Every 50th is an adjustment, alternating between
// a voided bill and a credit note: 0 is voided, 50 is a credit note, 100 is voided again. Over
// 100,000 sales that gives 1,000 of each.
Sale taxBenchSale(int i) {
  Sale sale;
  sale.id = "s" + std::to_string(i);
  // Adding 100,000 keeps the number at six digits for the whole range, from INV-100000 to
  // INV-199999, so a search text matches by position in the same way throughout.
  sale.receiptNo = "INV-" + std::to_string(100000 + i);
  sale.storeId = kTaxShop;
  sale.soldBy = "แก้ว";
  // Three seconds apart, the last sale falls 299,997 seconds after the first, on 4 March, well
  // before the fixed clock's 20 March.
  sale.createdAt = DateTime::utc(2026, 3, 1).add(std::chrono::seconds(i * 3));
  CartLine line{.lineId = "l1",
                .productId = "p_" + std::to_string(i % 500),
                .name = "สินค้า " + std::to_string(i % 500),
                .unitPrice = 35,
                .qty = 2};
  sale.lines = {line};
  sale.subtotal = sale.total = 70;
  sale.payments = {PaymentSplit{.method = PaymentMethod::cash, .amount = 70}};
  sale.cloudSynced = true;
  sale.stockApplied = true;
  if (i % kAdjustmentEvery == 0) {
    if (i % (2 * kAdjustmentEvery) == 0) {
      sale.status = SaleStatus::voided;
      sale.cancelReason = "ลูกค้าเปลี่ยนใจ";
    } else {
      auto info = std::make_shared<SaleReturnInfo>();
      // A credit note points at the sale just before it. Sale 50 refers to s49 and INV-100049, and
      // since 49 is not a multiple of 50, the source is always an ordinary sale. Index 0 takes the
      // voided branch, so i - 1 never drops below zero here.
      info->sourceSaleId = "s" + std::to_string(i - 1);
      info->sourceReceiptNo = "INV-" + std::to_string(100000 + i - 1);
      info->reason = "ชำรุด";
      sale.returnInfo = info;
      // One of the two units sold is returned, so the line and both totals turn negative: -1 x 35
      // = -35.
      sale.lines[0].qty = -1;
      sale.subtotal = sale.total = -35;
    }
  }
  return sale;
}

// One back-office device with its report holders, everything on one timed loop.
struct TaxWorld : bench::BenchDeviceFolder {
  TaxWorld()
      : BenchDeviceFolder("tax"), hub(preferences, device.fence, loop, clock, logger), saleCloud(cloud.services, {}) {
    std::vector<std::pair<std::string, std::string>> rows;
    rows.reserve(kTaxSales);
    for (int i = 0; i < kTaxSales; ++i) {
      const Sale sale = taxBenchSale(i);
      // The key comes from the row store's own function, so the rows written here directly are
      // found under the names the store uses.
      rows.emplace_back(SaleRowStore::keyFor(SaleKey::of(sale)), sale.toJson().dump());
    }
    preferences.setStrings(rows);
    hub.attachStoreCloud(cloud.storeCloud, cloud.listSync, [] { return nullptr; });
    hub.sessionProvider.set(StoreSession{
        .storeId = kTaxShop, .storeName = "ร้าน", .staffId = "st_1", .staffName = "แก้ว", .staffRole = StaffRole::owner});
    // The queue loads the rows stored above, so they must be written before this call. Waiting for
    // the future means a benchmark starts with all sales in place and none of the loading inside
    // its figures.
    Future<void> hydrated = hub.saleQueueProvider().hydrate(kTaxShop);
    loop.runUntil([&] { return hydrated.isDone(); });
    // Made in the body and not in the initializer list, because the holders are given the session
    // and the queue only after both have been filled.
    reports = std::make_unique<ReportDataHolders>(ReportDataSetup{.session = hub.sessionProvider,
                                                                  .queue = hub.saleQueueProvider(),
                                                                  .saleCloud = saleCloud,
                                                                  .supplements = {.cloud = cloud.storeCloud,
                                                                                  .preferences = preferences,
                                                                                  .members = hub.memberStoreProvider(),
                                                                                  .scheduler = loop},
                                                                  .scheduler = loop,
                                                                  .clock = clock});
  }
  void settle() { bench::settlePage(loop); }
  void turn(const std::function<void()>& action) { bench::timedPageTurn(loop, action); }
  void until(const std::function<bool()>& done) { bench::pageUntil(loop, done); }
  // The loop keeps the longest wall time and the longest CPU time as separate records, and the two
  // may come from different turns. Both are emptied, so the next figures start from nothing.
  void restartTimes() {
    loop.takeLongestTurn();
    loop.takeLongestCpuMs();
  }

  // Declared first because the fence, the cloud, the services and the page window all take a
  // reference to it. The pages come last and are therefore destroyed first, before the holders and
  // services they were given.
  bench::TimedLoop loop;
  FixedClock clock{DateTime::local(2026, 3, 20, 12, 0)};
  MemoryLogger logger;
  MemoryPreferences preferences;
  bench::BenchDeviceFence device{folder, loop};
  bench::BenchCloud cloud{loop, clock, logger, device.scope, device.fence};
  ShopServicesComposition hub;
  SaleCloudSync saleCloud;
  std::unique_ptr<ReportDataHolders> reports;
  bench::BenchPageWindow pages{loop};
};

// Appends the text in a single change, so several characters reach the page as one edit, not as
// one edit per character.
void typeInto(QLineEdit* field, const QString& text) { field->setText(field->text() + text); }

// The page is opened and its summary awaited first, outside the figures. Only the search edit, the
// wait for its new summary and one repaint are measured.
void BM_AdjustmentSearchOver100kSales(benchmark::State& state) {
  TaxWorld world;
  for (auto _ : state) {
    SalesAdjustmentSummaryPage* page = nullptr;
    world.turn([&] {
      page = new SalesAdjustmentSummaryPage({.shared = world.hub,
                                             .access = staffAccessOver(world.hub),
                                             .reports = *world.reports,
                                             .scheduler = world.loop,
                                             .clock = world.clock,
                                             .files = {},
                                             .leave = [] {}},
                                            ReportPeriod::allTime(), "");
      world.pages.navigator->push(page);
    });
    // Waits for the complete summary: 100,000 / 50 = 2,000 adjustments. The number is written out,
    // so with other values of kTaxSales or kAdjustmentEvery this wait would not end as intended.
    world.until([&] { return page->summary() && page->summary()->documents().size() == 2000; });
    world.restartTimes();
    const auto start = std::chrono::steady_clock::now();
    auto* search = page->findChild<QLineEdit*>("adjustments-search");
    // Keeping a shared pointer to the old summary holds its memory, so a new summary cannot appear
    // at the same address. That makes the pointer comparison below a sound test for a new result.
    const std::shared_ptr<const SalesAdjustmentSummary> before = page->summary();
    // The receipts that contain this text are INV-100000 to INV-100099. Among the adjustments
    // those are sale 0, a voided bill, and sale 50, a credit note.
    world.turn([&] { typeInto(search, "INV-1000"); });
    world.until([&] { return page->summary() != before; });
    // A repaint in Qt draws at once, so painting the new table falls inside a measured turn
    // instead of being left for later.
    world.turn([&] { world.pages.window->repaint(); });
    state.counters["longest_turn_ms"] = world.loop.takeLongestTurn().wallMs;
    state.counters["longest_cpu_ms"] = world.loop.takeLongestCpuMs();
    state.counters["wall_ms"] =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    state.counters["shown"] = static_cast<double>(page->shownDocuments().size());
    // Closing the page is kept out of the benchmark's own time. The counters that read the page
    // are set before this point.
    state.PauseTiming();
    world.pages.closePages();
    state.ResumeTiming();
  }
  state.SetLabel("100,000 sales, 2,000 voids and credit notes, 1280 x 800 offscreen");
}
BENCHMARK(BM_AdjustmentSearchOver100kSales)->Unit(benchmark::kMillisecond)->Iterations(1);
TAMBERLO_BENCH_TARGET(.benchmark = "BM_AdjustmentSearchOver100kSales/iterations:1",
                      .label = "adjustment summary, 100,000 sales: longest turn of a search keystroke",
                      .counter = "longest_turn_ms", .target = 16, .unit = "ms");
TAMBERLO_BENCH_TARGET(.benchmark = "BM_AdjustmentSearchOver100kSales/iterations:1",
                      .label = "adjustment summary, 100,000 sales: longest turn CPU of a search keystroke",
                      .counter = "longest_cpu_ms", .target = 16, .unit = "ms");
TAMBERLO_BENCH_TARGET(.benchmark = "BM_AdjustmentSearchOver100kSales/iterations:1",
                      .label = "adjustment summary, 100,000 sales: keystroke to new table", .counter = "wall_ms",
                      .unit = "ms");

// Builds the purchase documents from their index alone. Name and tax ID both use i % 300, so each
// of the 300 suppliers keeps one tax ID, and invoice dates cycle through 1 to 20 March.
std::vector<PurchaseTaxEntry> purchaseDocuments() {
  std::vector<PurchaseTaxEntry> entries;
  entries.reserve(kPurchaseDocuments);
  for (int i = 0; i < kPurchaseDocuments; ++i) {
    PurchaseTaxEntry entry;
    // Starting at 10,000,000 gives each ID eight digits, so sorting them as text gives the same
    // order as sorting by number.
    entry.id = "pt_" + std::to_string(10000000 + i);
    entry.storeId = kTaxShop;
    entry.invoiceDate = DateTime::utc(2026, 3, 1 + i % 20, 3);
    entry.createdAt = DateTime::utc(2026, 3, 1).add(std::chrono::seconds(i));
    entry.supplierName = "ผู้ขาย " + std::to_string(i % 300);
    entry.supplierTaxId = "0105550" + std::to_string(100000 + i % 300);
    entry.invoiceNo = "IV" + std::to_string(i);
    entry.branchCode = "00000";
    // Amounts run from 100 to 1,099 and repeat after 1,000 documents. The tax is 7 percent, so the
    // first document carries 100 and 7.
    entry.amountExVat = 100 + i % 1000;
    entry.vatAmount = entry.amountExVat * 0.07;
    entries.push_back(std::move(entry));
  }
  return entries;
}

// Measures three steps on one page in turn: opening it, typing into its search and changing the
// report period. Reading the longest turn after a step empties the record, so each counter covers
// its own step.
void BM_PurchaseTaxPageOver10kDocuments(benchmark::State& state) {
  TaxWorld world;
  // The documents are put straight into the provider, once for the run, so no loading through the
  // store is part of the opening.
  world.hub.purchaseTaxProvider().set(purchaseDocuments());
  for (auto _ : state) {
    world.restartTimes();
    const auto start = std::chrono::steady_clock::now();
    AdminPurchaseTaxPage* page = nullptr;
    world.turn([&] {
      page = new AdminPurchaseTaxPage(
          {.shared = world.hub,
           .entries = world.hub.purchaseTaxProvider(),
           .store = [&]() -> PurchaseTaxStore& { return world.hub.purchaseTaxStoreProvider(); },
           .reports = *world.reports,
           .scheduler = world.loop,
           .clock = world.clock,
           .files = {},
           .leave = [] {}});
      world.pages.navigator->push(page);
    });
    // The first drawing of the page belongs to the cost of opening it, so it runs before the
    // opening's figures are read.
    world.turn([&] { world.pages.window->repaint(); });
    state.counters["longest_turn_ms open"] = world.loop.takeLongestTurn().wallMs;
    state.counters["longest_cpu_ms open"] = world.loop.takeLongestCpuMs();
    // A broad search: every supplier tax ID made above contains a 1, and so do many of the invoice
    // numbers.
    world.turn([&] { typeInto(page->findChild<QLineEdit*>("purchase-tax-search"), "1"); });
    world.turn([&] { world.pages.window->repaint(); });
    state.counters["longest_turn_ms keystroke"] = world.loop.takeLongestTurn().wallMs;
    state.counters["longest_cpu_ms keystroke"] = world.loop.takeLongestCpuMs();
    // The period is changed in the shared report holders, not through a control on the page. No
    // repaint is forced afterwards, unlike in the two steps before.
    world.turn([&] { world.reports->reportPeriod().set(ReportPeriod::allTime()); });
    state.counters["longest_turn_ms period"] = world.loop.takeLongestTurn().wallMs;
    state.counters["wall_ms"] =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    // Counted at the end, with the search text still in the field and the period set to all time.
    state.counters["listed"] = page->model()->rowCount();
    state.PauseTiming();
    world.pages.closePages();
    state.ResumeTiming();
  }
  state.SetLabel("10,000 purchase tax documents, 1280 x 800 offscreen");
}
BENCHMARK(BM_PurchaseTaxPageOver10kDocuments)->Unit(benchmark::kMillisecond)->Iterations(1);
// The step is joined to the neighbouring texts by the preprocessor, so it has to be a string
// literal. It must also match the end of a counter name set in the benchmark: "open" gives
// "longest_turn_ms open".
#define TAMBERLO_PURCHASE_TAX_TURN(step)                                                \
  TAMBERLO_BENCH_TARGET(.benchmark = "BM_PurchaseTaxPageOver10kDocuments/iterations:1", \
                        .label = "purchase tax, 10,000 documents: longest turn, " step, \
                        .counter = "longest_turn_ms " step, .target = 16, .unit = "ms")
TAMBERLO_PURCHASE_TAX_TURN("open");
TAMBERLO_PURCHASE_TAX_TURN("keystroke");
TAMBERLO_PURCHASE_TAX_TURN("period");
TAMBERLO_BENCH_TARGET(.benchmark = "BM_PurchaseTaxPageOver10kDocuments/iterations:1",
                      .label = "purchase tax, 10,000 documents: longest turn CPU, keystroke",
                      .counter = "longest_cpu_ms keystroke", .target = 16, .unit = "ms");

}  // namespace
}  // namespace tamberlo
