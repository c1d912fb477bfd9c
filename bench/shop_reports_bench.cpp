// The detailed shop reports over a year of a busy shop: 100,000 sales,
// 100,000 products and 10,000 members. All twenty tables are built one after
// another (their CPU and the memory they add), then gathered (the stock
// levels copied from the ledger), built and delivered off the loop (its
// longest turn), and a sale is completed while the period and whole-history
// lists are watched (the longest turn of the merge).
#include <benchmark/benchmark.h>

#include <unistd.h>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bench/support/bench_targets.hpp"
#include "bench/support/heap_megabytes.hpp"
#include "bench/support/timed_loop.hpp"
#include "platform/log/memory_logger.hpp"
#include "platform/storage/memory_preferences.hpp"
#include "services/reports/merged_report_sales.hpp"
#include "services/reports/report_stock_levels.hpp"
#include "services/reports/shop_report_builds.hpp"
#include "services/reports/shop_reports.hpp"
#include "services/sync/sale_row_store.hpp"
#include "tests/support/fence_world.hpp"

namespace tamberlo {
namespace {

constexpr int kYearSales = 100000;
constexpr int kYearProducts = 100000;
constexpr int kYearMembers = 10000;
constexpr const char* kReportsShop = "0812223333";
// Turns longer than this are kept and printed by name. It only decides what is listed; the targets
// below carry their own limit.
constexpr double kLongTurnMs = 16;

// The offset gives each id eight digits, p_10000000 to p_10099999, so text order and number order
// agree.
std::string productId(int i) { return "p_" + std::to_string(10000000 + i); }

// One sale of the year: three goods lines, a member every fourth sale, a
// void every fiftieth, cash with change.
Sale yearSale(int i) {
  Sale sale;
  sale.id = "s_" + std::to_string(i);
  sale.receiptNo = "R" + std::to_string(100000 + i);
  sale.storeId = kReportsShop;
  sale.soldBy = i % 2 ? "สมชาย" : "สมหญิง";
  // Sales are 315 s apart, so the last of the year, number 99,999, falls 364 days and 13:54:45
  // after the first: on 2026-02-28, the last day of the report period.
  sale.createdAt = DateTime::utc(2025, 3, 1).add(std::chrono::seconds(int64_t{315} * i));
  for (int l = 0; l < 3; ++l) {
    CartLine line;
    line.lineId = sale.id + "-" + std::to_string(l);
    // Neighbouring sales step 7 products on and the lines lie 13 apart: sale 1 takes products 7,
    // 20 and 33. The remainder keeps each id inside the product list.
    line.productId = productId((i * 7 + l * 13) % kYearProducts);
    line.name = "สินค้าทดสอบ " + line.productId;
    line.qty = 1 + l;
    line.unitPrice = 25;
    sale.lines.push_back(line);
  }
  // Quantities 1, 2 and 3 at 25 give 25 + 50 + 75 = 150, which is also the 200 paid less 50
  // change; keep these in step when changing the lines.
  sale.subtotal = sale.total = 150;
  sale.vatAmount = 9.81;
  sale.payments = {PaymentSplit{.method = PaymentMethod::cash, .amount = 200}};
  sale.change = 50;
  if (i % 4 == 0) {
    // Only multiples of 4 reach this, so 2,500 of the 10,000 members buy, ten times each over the
    // year; the other 7,500 have no sale.
    sale.memberId = "m_" + std::to_string(i % kYearMembers);
    sale.memberName = "ลูกค้า " + std::to_string(i % kYearMembers);
  }
  if (i % 50 == 0) {
    sale.status = SaleStatus::voided;
    sale.cancelledAt = sale.createdAt.add(std::chrono::hours(2));
  }
  sale.cloudSynced = true;
  return sale;
}

// The inputs shared by the benchmarks. Stock is there twice with the same levels: as a finished
// map for building directly, and as a ledger from which the gathering step copies.
struct YearOfReports {
  ReportRecords<SaleRow> sales;
  ReportRecords<Product> products;
  ReportRecords<Member> members;
  std::shared_ptr<const ReportStockLevels> stock;
  std::shared_ptr<const StockLedger> ledger;
};

const YearOfReports& yearOfReports() {
  // Built on the first call and kept until the program ends, so whichever benchmark runs first
  // makes it and the rest reuse it. Callers ask for it before their timed loop, which keeps its
  // cost out of the figures; being shared, it is handed out const.
  static const YearOfReports year = [] {
    YearOfReports made;
    auto sales = std::make_shared<std::vector<SaleRow>>();
    for (int i = 0; i < kYearSales; ++i) sales->push_back(std::make_shared<const Sale>(yearSale(i)));
    auto products = std::make_shared<std::vector<Product>>();
    auto stock = std::make_shared<ReportStockLevels>();
    auto ledger = std::make_shared<StockLedger>();
    for (int i = 0; i < kYearProducts; ++i) {
      Product p;
      p.id = productId(i);
      p.storeId = kReportsShop;
      p.name = "สินค้าทดสอบ " + p.id;
      p.cost = 15;
      p.categoryName = "หมวด " + std::to_string(i % 40);
      // Every tenth product expires, between 2025-06-01 and 4,990 hours later, on 25 December; the
      // other products have no expiry date set.
      if (i % 10 == 0) p.expiresAt = DateTime::utc(2025, 6, 1).add(std::chrono::hours(i % 5000));
      products->push_back(std::move(p));
      (*stock)[productId(i)] = i % 30;
      ledger->set(productId(i), i % 30);
    }
    auto members = std::make_shared<std::vector<Member>>();
    for (int i = 0; i < kYearMembers; ++i) {
      Member m;
      m.id = "m_" + std::to_string(i);
      m.storeId = kReportsShop;
      m.phone = "08" + std::to_string(10000000 + i);
      m.name = "ลูกค้า " + std::to_string(i);
      members->push_back(std::move(m));
    }
    made.sales = std::move(sales);
    made.products = std::move(products);
    made.members = std::move(members);
    made.stock = std::move(stock);
    made.ledger = std::move(ledger);
    return made;
  }();
  return year;
}

// Passes on the shared lists rather than copying rows. The caller may still replace a field, as
// the off-loop benchmark does with the stock levels.
ShopReportInputs yearInputs(const YearOfReports& year) {
  return {.shopCode = kReportsShop,
          .period = ReportPeriod({2025, 3, 1}, {2026, 2, 28}),
          .sales = year.sales,
          .products = year.products,
          .members = year.members,
          .stockLevels = year.stock,
          .approxCostPercent = 80};
}

void BM_ShopReportsBuildYear(benchmark::State& state) {
  const YearOfReports& year = yearOfReports();
  for (auto _ : state) {
    const double heapBefore = bench::heapMegabytes();
    const double cpuStart = bench::threadCpuMs();
    std::vector<ShopReportTable> tables;
    {
      const ShopReports reports(yearInputs(year));
      for (const ShopReportKind kind : allShopReportKinds()) tables.push_back(reports.build(kind));
      // Read before the block ends, so the figure holds the tables together with whatever
      // ShopReports itself still keeps. The CPU time is read after the block, so it also includes
      // destroying ShopReports.
      state.counters["added_mb"] = bench::heapMegabytes() - heapBefore;
    }
    state.counters["cpu_s"] = (bench::threadCpuMs() - cpuStart) / 1e3;
    size_t rows = 0;
    for (const ShopReportTable& table : tables) rows += table.rows.size();
    state.counters["rows"] = static_cast<double>(rows);
  }
}
// A fixed iteration count adds /iterations:1 to the benchmark's name, and the targets must spell
// it that way to find their counters.
BENCHMARK(BM_ShopReportsBuildYear)->Iterations(1)->Unit(benchmark::kMillisecond);
TAMBERLO_BENCH_TARGET(.benchmark = "BM_ShopReportsBuildYear/iterations:1",
                      .label = "shop reports, a year: all twenty tables, CPU", .counter = "cpu_s", .target = 1,
                      .unit = "s");
TAMBERLO_BENCH_TARGET(.benchmark = "BM_ShopReportsBuildYear/iterations:1",
                      .label = "shop reports, a year: memory the builds add", .counter = "added_mb", .target = 256,
                      .unit = "MB");

// Wall and CPU time are printed side by side: a turn with a long wall time but little CPU was
// mostly waiting.
void printShopReportLongTurns(const char* phase, const std::vector<bench::LoopTurn>& turns) {
  for (const bench::LoopTurn& turn : turns) {
    std::printf("  %s: long turn %.1f ms (%.1f ms CPU) in %s\n", phase, turn.wallMs, turn.cpuMs, turn.task.c_str());
  }
}

void BM_ShopReportsOffTheLoop(benchmark::State& state) {
  const YearOfReports& year = yearOfReports();
  for (auto _ : state) {
    bench::TimedLoop loop;
    loop.keepTurnsOver(kLongTurnMs);
    std::vector<Future<SharedShopReportTable>> builds;
    // Gathering: the stock levels are copied from the ledger a slice per
    // turn; the other inputs are shared rows and lists, never copies.
    Future<std::shared_ptr<const ReportStockLevels>> stock;
    loop.measure([&] { stock = reportStockLevelsInSlices(loop, *year.ledger, year.products); });
    loop.runUntil([&] { return stock.isDone(); });
    // One table after another, as the pages ask for them: each build is
    // started by the turn that delivers the one before.
    std::shared_ptr<const ShopReports> reports;
    // The number of futures doubles as the position: with 3 started, the next is kinds[3], and the
    // chain ends once all are started. It captures itself and the locals by reference, so it must
    // not be called after this iteration.
    std::function<void()> buildNext = [&] {
      const auto& kinds = allShopReportKinds();
      if (builds.size() == kinds.size()) return;
      builds.push_back(buildShopReportInBackground(loop, reports, kinds[builds.size()]));
      builds.back().then([&](const SharedShopReportTable&) { buildNext(); });
    };
    loop.measure([&] {
      ShopReportInputs inputs = yearInputs(year);
      inputs.stockLevels = stock.get();
      reports = shareShopReports(loop, std::move(inputs));
      buildNext();
    });
    // Both tests are needed: between two builds the last future can be done while later kinds are
    // not started, and once all are started the last may still be running.
    loop.runUntil([&] { return builds.size() == allShopReportKinds().size() && builds.back().isDone(); });
    size_t rows = 0;
    loop.measure([&] {
      for (const auto& build : builds) rows += build.get()->rows.size();
      builds.clear();  // the tables are freed off the loop
      reports.reset();
    });
    loop.runUntilIdle();
    state.counters["longest_turn_ms"] = loop.takeLongestMs();
    state.counters["rows"] = static_cast<double>(rows);
    printShopReportLongTurns("build", loop.takeLongTurns());
  }
}
BENCHMARK(BM_ShopReportsOffTheLoop)->Iterations(1)->Unit(benchmark::kMillisecond);
TAMBERLO_BENCH_TARGET(.benchmark = "BM_ShopReportsOffTheLoop/iterations:1",
                      .label = "shop reports, a year: longest loop turn gathering, building, delivering",
                      .counter = "longest_turn_ms", .target = 16, .unit = "ms");

// Restores the year's sales from preferences into a queue, merges that queue with the same sales
// as the cloud list in two watched lists, and then measures the turns caused by one new sale.
void BM_SaleCompletesWhileReportsWatched(benchmark::State& state) {
  const YearOfReports& year = yearOfReports();
  for (auto _ : state) {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("tamberlo_shop_reports_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    testing::FenceWorld fences(folder);
    MemoryLogger logger;
    MemoryPreferences preferences;
    std::vector<std::pair<std::string, std::string>> rows;
    for (const SaleRow& sale : *year.sales)
      rows.emplace_back(SaleRowStore::keyFor(SaleKey::of(*sale)), sale->toJson().dump());
    preferences.setStrings(rows);
    rows.clear();
    bench::TimedLoop loop;
    FixedClock clock(DateTime::local(2026, 2, 28, 12));
    SaleHistoryLock history;
    MemorySaleQueue queue(preferences, fences.fence, loop, clock, logger, history);
    Future<void> hydrated = queue.hydrate(kReportsShop);
    loop.runUntil([&] { return hydrated.isDone(); });
    const ReportSalesList& cloud = year.sales;
    StateHolder<ReportSalesState> whole{ReportSalesState{.sales = cloud}};
    StateHolder<ReportSalesState> period{ReportSalesState{.sales = cloud}};
    MergedReportSales wholeSales(loop, queue);
    MergedReportSales periodSales(loop, queue);
    const ReportPeriod year2025({2025, 3, 1}, {2026, 2, 28});
    wholeSales.bind(kReportsShop, &whole, nullptr);
    periodSales.bind(kReportsShop, &period, [year2025](const Sale& s) { return year2025.contains(s.createdAt); });
    int heard = 0;
    Subscription a = wholeSales.listen([&](const ReportSalesList&) { ++heard; });
    Subscription b = periodSales.listen([&](const ReportSalesList&) { ++heard; });
    loop.runUntil([&] { return heard >= 2; });
    // The results are dropped on purpose: this empties the record, so hydration and the first
    // merges do not count.
    loop.takeLongestMs();
    loop.takeLongTurns();
    loop.keepTurnsOver(kLongTurnMs);

    // Index 100,000 is one past the stored rows: a new id, s_100000, dated 2026-02-28 14:00 UTC,
    // so it belongs in both lists.
    Sale sale = yearSale(kYearSales);
    sale.cloudSynced = false;
    const int before = heard;
    Future<void> done;
    loop.measure([&] { done = queue.enqueue(sale); });
    // Waits for the stored sale and for two more deliveries, one expected from each list, so that
    // the turns of both merges are in the figure.
    loop.runUntil([&] { return done.isDone() && heard >= before + 2; });
    state.counters["longest_turn_ms"] = loop.takeLongestMs();
    state.counters["merged"] = static_cast<double>(wholeSales.value()->size());
    printShopReportLongTurns("sale", loop.takeLongTurns());
    // The listeners refer to heard, so they are cancelled and the loop is drained while it still
    // exists.
    a.cancel();
    b.cancel();
    loop.runUntilIdle();
    std::filesystem::remove_all(folder);
  }
}
BENCHMARK(BM_SaleCompletesWhileReportsWatched)->Iterations(1)->Unit(benchmark::kMillisecond);
TAMBERLO_BENCH_TARGET(.benchmark = "BM_SaleCompletesWhileReportsWatched/iterations:1",
                      .label = "shop reports, a year: longest loop turn when a sale completes, lists watched",
                      .counter = "longest_turn_ms", .target = 16, .unit = "ms");

}  // namespace
}  // namespace tamberlo
