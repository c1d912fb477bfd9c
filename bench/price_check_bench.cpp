#include <benchmark/benchmark.h>

#include <string>

#include "bench/support/bench_targets.hpp"
#include "bench/support/timed_loop.hpp"
#include "services/catalog/catalog_index.hpp"
#include "services/price_check/price_check_catalog.hpp"

namespace tamberlo {
namespace {

constexpr const char* kPriceCheckBenchShop = "0891112222";

// A shop's catalogue index of `count` products that all carry a barcode,
// with https photos on every tenth.
std::unique_ptr<CatalogIndex> priceCheckIndex(int count) {
  auto index = std::make_unique<CatalogIndex>();
  index->bindStore(kPriceCheckBenchShop);
  std::vector<Product> products;
  products.reserve(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    Product p;
    p.id = "p_" + std::to_string(i);
    p.storeId = kPriceCheckBenchShop;
    p.name = "น้ำดื่มตราช้าง ขนาด " + std::to_string(i) + " มล.";
    p.price = 10 + i % 50;
    p.barcodes = {"885" + std::to_string(1'000'000'000 + i)};
    if (i % 10 == 0) p.imageUrl = "https://img.example/products/" + std::to_string(i) + ".jpg";
    products.push_back(std::move(p));
  }
  index->replaceAll(products);
  return index;
}

// The catalogue sync's publication step: rows taken on the loop, encoded
// on a worker, the payload back on the loop.
void BM_PriceCheckPayload12k(benchmark::State& state) {
  const auto index = priceCheckIndex(12'000);
  double longest = 0;
  double base64 = 0;
  for (auto _ : state) {
    bench::TimedLoop loop;
    Future<PriceCheckCatalog> payload;
    loop.measure([&] { payload = priceCheckCatalogOffLoop(loop, kPriceCheckBenchShop, index->products()); });
    loop.runUntil([&] { return payload.isDone(); });
    if (!payload.isDone() || payload.hasError()) state.SkipWithError("no payload");
    base64 = static_cast<double>(payload.get().catalogGzipBase64.size());
    longest = std::max(longest, loop.longestMs());
  }
  state.counters["longest_ms"] = longest;
  state.counters["base64_chars"] = base64;
}
BENCHMARK(BM_PriceCheckPayload12k)->Iterations(3)->Unit(benchmark::kMillisecond);
TAMBERLO_BENCH_TARGET(.benchmark = "BM_PriceCheckPayload12k/iterations:3",
                      .label = "price check payload 12k: longest loop turn", .counter = "longest_ms", .target = 16,
                      .unit = "ms");

// A catalogue over the limit, as every 30 s retry meets it: counted and
// refused on the loop, never encoded.
void BM_PriceCheckOverLimit100k(benchmark::State& state) {
  const auto index = priceCheckIndex(100'000);
  double longest = 0;
  for (auto _ : state) {
    bench::TimedLoop loop;
    Future<PriceCheckCatalog> payload;
    loop.measure([&] { payload = priceCheckCatalogOffLoop(loop, kPriceCheckBenchShop, index->products()); });
    if (!payload.isDone() || !payload.hasError()) state.SkipWithError("the limit did not refuse it");
    longest = std::max(longest, loop.longestMs());
  }
  state.counters["longest_ms"] = longest;
}
BENCHMARK(BM_PriceCheckOverLimit100k)->Iterations(5)->Unit(benchmark::kMillisecond);
TAMBERLO_BENCH_TARGET(.benchmark = "BM_PriceCheckOverLimit100k/iterations:5",
                      .label = "price check over the limit 100k: refusal turn", .counter = "longest_ms", .target = 16,
                      .unit = "ms");

}  // namespace
}  // namespace tamberlo
