/*
 * Times a full re-price of a built till cart. The world is set up once, outside the timed loop:
 * promotions first, then the catalogue, then one scan per product, since a scan looks for its
 * barcode there. Each iteration then calls prepareForPayment on the same cart, and the total is
 * read so that the work is not optimised away.
 */
#include <benchmark/benchmark.h>

#include <unistd.h>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/support/bench_promotions.hpp"
#include "bench/support/bench_targets.hpp"
#include "bench/support/bench_till.hpp"

namespace tamberlo {
namespace {

using bench::BenchTill;
using bench::catalogue;
using bench::kLines;
using bench::kShop;
namespace fs = std::filesystem;
constexpr int kRules = 50;

void BM_TillCartReprice200Lines50Rules(benchmark::State& state) {
  const fs::path folder = fs::temp_directory_path() / ("tamberlo_till_cart_bench_" + std::to_string(::getpid()));
  fs::create_directories(folder);
  {
    BenchTill till(folder);
    auto& promotions = till.hub.promotionStoreProvider();
    for (const auto& rule : bench::benchPromotions(kRules, kShop)) promotions.upsert(rule);
    till.loop.advance(std::chrono::seconds(5));
    const auto products = catalogue();
    till.hub.catalog.catalogIndexProvider().replaceAll(products);
    TillController& cart = till.hub.tillCartProvider();
    for (const auto& product : products) cart.scanOrAdd(product.barcodes.front());
    // A few lines of more than one unit, bumped by scanning again.
    for (int i = 0; i < kLines; i += 4) cart.scanOrAdd(products[static_cast<size_t>(i)].barcodes.front());
    // A repeat scan has to raise a quantity rather than add a line, or the line count would be off
    // here.
    if (cart.state().lines.size() != kLines || till.hub.promotionsProvider().value().size() != kRules) {
      state.SkipWithError("the cart or the rules are not as built");
    }
    for (auto _ : state) {
      cart.prepareForPayment();
      benchmark::DoNotOptimize(cart.state().coalescedTotal);
    }
    state.SetLabel("200 lines through scanOrAdd, 50 active rules");
  }
  // The till's block has ended, so it is gone before its folder is.
  fs::remove_all(folder);
}
BENCHMARK(BM_TillCartReprice200Lines50Rules)->Unit(benchmark::kMicrosecond);
TAMBERLO_BENCH_TARGET(.benchmark = "BM_TillCartReprice200Lines50Rules",
                      .label = "till cart full re-price (prepareForPayment), 200 lines, 50 rules", .target = 1000,
                      .unit = "us");

}  // namespace
}  // namespace tamberlo
