/*
 * Measures writing 100,000 products to CSV, reading that text back with checks, and the same read
 * done off the loop as an import. The catalogue and its CSV text are each built once on first use
 * and shared by the benchmarks, so the read tests take exactly what the exporter wrote. Export and
 * checked read are judged by their time; the import is judged by its longest loop turn. Both reads
 * are refused if the row count differs from the product count.
 */
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/support/bench_targets.hpp"
#include "bench/support/timed_loop.hpp"
#include "services/catalog/csv/product_csv.hpp"

namespace tamberlo {
namespace {

constexpr int kCsvProducts = 100'000;

const std::vector<Product>& csvCatalogue() {
  static const std::vector<Product> products = [] {
    std::vector<Product> made;
    made.reserve(kCsvProducts);
    for (int i = 0; i < kCsvProducts; ++i) {
      Product p;
      p.id = "p_" + std::to_string(i);
      p.storeId = "0891112222";
      // Every hundredth name begins with an equals sign and the others contain a comma, so the
      // file holds fields that CSV must quote as well as ones a spreadsheet could take for a
      // formula.
      p.name = (i % 100 == 0 ? "=ลดราคา " : "น้ำดื่มตราช้าง, ขนาด ") + std::to_string(i) + " มล.";
      // Runs from 10 to 22.25 in quarter steps, so whole and fractional prices both occur.
      p.price = 10 + (i % 50) * 0.25;
      p.cost = 7.5 + i % 40;
      p.barcodes = {"885" + std::to_string(1'000'000'000 + i)};
      p.categoryName = "หมวด " + std::to_string(i % 40);
      p.unit = i % 3 == 0 ? "ขวด" : "ชิ้น";
      p.hasVat = i % 2 == 0;
      made.push_back(std::move(p));
    }
    return made;
  }();
  return products;
}

// Stock depends only on the id's length, so it needs no lookup: "p_42" has 4 characters and gives
// 14, while "p_99999" has 7 and gives 0.
double csvStockOf(const std::string& id) { return static_cast<double>(id.size() % 7) * 3.5; }

const std::string& csvFile() {
  static const std::string text = ProductCsv::exportProducts(csvCatalogue(), csvStockOf);
  return text;
}

void BM_ProductCsvExport(benchmark::State& state) {
  const auto& products = csvCatalogue();
  for (auto _ : state) benchmark::DoNotOptimize(ProductCsv::exportProducts(products, csvStockOf));
  // Called after the timed loop, so a first build of the shared text is not in the export's time.
  state.counters["bytes"] = static_cast<double>(csvFile().size());
}
BENCHMARK(BM_ProductCsvExport)->Unit(benchmark::kMillisecond);
TAMBERLO_BENCH_TARGET(.benchmark = "BM_ProductCsvExport", .label = "product CSV export 100k", .unit = "ms");

void BM_ProductCsvCheckedRead(benchmark::State& state) {
  const std::string& text = csvFile();
  size_t rows = 0;
  for (auto _ : state) {
    const CheckedCsvRead<ProductCsvRow> read = ProductCsv::parseChecked(text);
    rows = read.rows.size();
    benchmark::DoNotOptimize(rows);
  }
  // Looks at the last round's count; a reader that dropped rows would otherwise pass as a fast
  // one.
  if (rows != static_cast<size_t>(kCsvProducts)) state.SkipWithError("the file did not read back whole");
}
BENCHMARK(BM_ProductCsvCheckedRead)->Unit(benchmark::kMillisecond);
TAMBERLO_BENCH_TARGET(.benchmark = "BM_ProductCsvCheckedRead", .label = "product CSV checked read 100k", .target = 2000,
                      .unit = "ms");

// An import as the product page runs it: the file's text handed to the
// reader on the loop, the rows back on the loop.
void BM_ProductCsvImportLoopTurn(benchmark::State& state) {
  double longest = 0;
  for (auto _ : state) {
    bench::TimedLoop loop;
    // The round needs its own copy because the pointer is moved into the reader. Copying is left
    // out of the measured turn.
    auto text = std::make_shared<const std::string>(csvFile());
    Future<std::shared_ptr<CheckedCsvRead<ProductCsvRow>>> read;
    loop.measure([&] { read = ProductCsv::parseCheckedOffLoop(loop, std::move(text)); });
    loop.runUntil([&] { return read.isDone(); });
    if (!read.isDone() || read.get()->rows.size() != static_cast<size_t>(kCsvProducts)) {
      state.SkipWithError("the import did not finish");
    }
    // Letting go of the result is measured too: if this is the last hold on the 100,000 rows,
    // freeing them happens on the loop and can be a long turn.
    loop.measure([&] { read = {}; });
    longest = std::max(longest, loop.longestMs());
  }
  state.counters["longest_ms"] = longest;
}
BENCHMARK(BM_ProductCsvImportLoopTurn)->Iterations(3)->Unit(benchmark::kMillisecond);
// Fixing the iterations adds "/iterations:3" to the benchmark's name, so the target must carry it.
TAMBERLO_BENCH_TARGET(.benchmark = "BM_ProductCsvImportLoopTurn/iterations:3",
                      .label = "product CSV import 100k: longest loop turn", .counter = "longest_ms", .target = 16,
                      .unit = "ms");

}  // namespace
}  // namespace tamberlo
