/*
 * Times look-ups, searches and refills of a catalogue index holding 100,000 generated products.
 * The read benchmarks share one index, which bigIndex builds on first use, and each fetches it
 * before its timed loop, so building it is not counted. The two write benchmarks fill an index of
 * their own in each iteration and leave the shared one alone. Benchmark names are repeated as text
 * in the target entries, and the two must agree.
 */
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/support/bench_targets.hpp"
#include "services/catalog/catalog_index.hpp"

namespace tamberlo {
namespace {

constexpr int kProducts = 100'000;

// Gives 13 digits, which fit the 16 bytes with the closing null: product 1 gets 8850000007919.
// Below index 100,000 the multiplication reaches at most 791,892,081, under the modulus, so no two
// products share a code. From index 271,182 on it would overflow an int, which limits how far
// kProducts can grow.
std::string barcodeOf(int i) {
  char code[16];
  std::snprintf(code, sizeof code, "885%010d", i * 7919 % 1'000'000'000);
  return code;
}

// A large shop: 100,000 products in 40 categories, one barcode each, Thai
// names with a running number.
std::vector<Product> bigCatalogue() {
  std::vector<Product> products;
  products.reserve(kProducts);
  for (int i = 0; i < kProducts; ++i) {
    Product p;
    p.id = "p_" + std::to_string(i);
    p.storeId = "0812345678";
    p.name = "น้ำดื่มตราช้าง ขนาด " + std::to_string(i) + " มล.";
    p.barcodes = {barcodeOf(i)};
    p.categoryId = "c_" + std::to_string(i % 40);
    products.push_back(std::move(p));
  }
  return products;
}

const CatalogIndex& bigIndex() {
  // Held through a pointer that is not deleted, so no time goes into tearing down 100,000 products
  // at exit.
  static CatalogIndex* index = [] {
    auto* built = new CatalogIndex();
    built->bindStore("0812345678");
    built->replaceAll(bigCatalogue());
    return built;
  }();
  return *index;
}

std::vector<std::string> scanCodes(const std::string& prefix) {
  std::vector<std::string> codes;
  codes.reserve(1024);
  // The last step, 1023 * 97 = 99,231, is still below 100,000, so the 1,024 codes belong to
  // different products spread over the catalogue. Callers wrap with & 1023, which works only while
  // the count is that power of two.
  for (int i = 0; i < 1024; ++i) codes.push_back(prefix + barcodeOf(i * 97 % kProducts));
  return codes;
}

void BM_ByBarcode(benchmark::State& state) {
  const auto& index = bigIndex();
  auto codes = scanCodes("");
  size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(index.byBarcode(codes[i++ & 1023]));
}
BENCHMARK(BM_ByBarcode);
TAMBERLO_BENCH_TARGET(.benchmark = "BM_ByBarcode", .label = "catalog barcode look-up 100k", .unit = "ns");

// A scanner that adds a leading zero (UPC-A read as EAN-13 and the like).
void BM_ByBarcodeLeadingZero(benchmark::State& state) {
  const auto& index = bigIndex();
  auto codes = scanCodes("00");
  size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(index.byBarcode(codes[i++ & 1023]));
}
BENCHMARK(BM_ByBarcodeLeadingZero);

void BM_ByBarcodeMiss(benchmark::State& state) {
  const auto& index = bigIndex();
  // The generated barcodes all start with 885, so this one has no match.
  for (auto _ : state) benchmark::DoNotOptimize(index.byBarcode("2099999999999"));
}
BENCHMARK(BM_ByBarcodeMiss);

void BM_ById(benchmark::State& state) {
  const auto& index = bigIndex();
  for (auto _ : state) benchmark::DoNotOptimize(index.byId("p_54321"));
}
BENCHMARK(BM_ById);

// Many hits: stops at the 80th.
void BM_SearchNameCommon(benchmark::State& state) {
  const auto& index = bigIndex();
  for (auto _ : state) benchmark::DoNotOptimize(index.search("ตราช้าง"));
}
BENCHMARK(BM_SearchNameCommon)->Unit(benchmark::kMicrosecond);

// One hit near the end: the whole catalogue is walked.
void BM_SearchNameRare(benchmark::State& state) {
  const auto& index = bigIndex();
  for (auto _ : state) benchmark::DoNotOptimize(index.search("ขนาด 99998 มล"));
}
BENCHMARK(BM_SearchNameRare)->Unit(benchmark::kMillisecond);
TAMBERLO_BENCH_TARGET(.benchmark = "BM_SearchNameRare", .label = "catalog name search 100k", .target = 1, .unit = "ms");

void BM_SearchBarcodeDigits(benchmark::State& state) {
  const auto& index = bigIndex();
  for (auto _ : state) benchmark::DoNotOptimize(index.search("12345"));
}
BENCHMARK(BM_SearchBarcodeDigits)->Unit(benchmark::kMillisecond);
TAMBERLO_BENCH_TARGET(.benchmark = "BM_SearchBarcodeDigits", .label = "catalog digits search 100k", .target = 1,
                      .unit = "ms");

// Every product stored again, as the re-apply after a cloud pull does: the
// slots left behind are numbered anew once, in one upsert, which is the
// longest the loop waits for one product.
void BM_UpsertAgainLongest(benchmark::State& state) {
  auto products = bigCatalogue();
  for (auto _ : state) {
    // Filling the index is kept off the clock. The figure reported is the longest single upsert,
    // timed product by product, not the time of the iteration.
    state.PauseTiming();
    CatalogIndex index;
    index.replaceAll(products);
    state.ResumeTiming();
    double longest = 0;
    for (const auto& product : products) {
      const auto start = std::chrono::steady_clock::now();
      index.upsert(product);
      longest = std::max(longest,
                         std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    state.counters["longest_upsert_ms"] = longest;
  }
}
// Fixing the iterations adds "/iterations:1" to the registered name, so the target entry has to
// spell it that way.
BENCHMARK(BM_UpsertAgainLongest)->Iterations(1)->Unit(benchmark::kMillisecond);
TAMBERLO_BENCH_TARGET(.benchmark = "BM_UpsertAgainLongest/iterations:1",
                      .label = "catalog upsert again 100k: longest upsert", .counter = "longest_upsert_ms",
                      .unit = "ms");

void BM_ReplaceAll(benchmark::State& state) {
  auto products = bigCatalogue();
  for (auto _ : state) {
    // Made and destroyed inside the timed body, so the result includes freeing the index as well
    // as filling it.
    CatalogIndex index;
    index.replaceAll(products);
    benchmark::DoNotOptimize(index.length());
  }
}
BENCHMARK(BM_ReplaceAll)->Unit(benchmark::kMillisecond);
TAMBERLO_BENCH_TARGET(.benchmark = "BM_ReplaceAll", .label = "catalog replaceAll 100k", .unit = "ms");

}  // namespace
}  // namespace tamberlo
