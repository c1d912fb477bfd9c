/*
 * Times the pricing of one large, fixed cart under a fixed set of 50 rules. The cart, rules, clock
 * and engine are made once before the loop, so an iteration measures one call of evaluate on
 * identical input. The target at the end sets a goal in microseconds for that call.
 */
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/support/bench_promotions.hpp"
#include "bench/support/bench_targets.hpp"
#include "services/promo/promo_engine.hpp"

namespace tamberlo {
namespace {

// A busy till: 200 lines over 40 products in 8 categories, a few of them
// counter services, priced under 50 active rules of every kind.
std::vector<CartLine> bigCart() {
  std::vector<CartLine> lines;
  for (int i = 0; i < 200; ++i) {
    const bool service = i % 25 == 0;
    // 40 is a multiple of both 8 and 4, so a product keeps its category and quantity wherever it
    // recurs, while its price varies: p_1 costs 8.5 at i = 1 and 29.5 at i = 41.
    lines.push_back(CartLine{
        .lineId = "l" + std::to_string(i),
        .productId = service ? "svc_topup" : "p_" + std::to_string(i % 40),
        .name = "สินค้า " + std::to_string(i),
        .unitPrice = 5.0 + (i % 17) * 3.5,
        .qty = 1.0 + i % 4,
        .categoryId = "c_" + std::to_string(i % 8),
        .discount = i % 7 == 0 ? 1.0 : 0.0,
    });
  }
  return lines;
}

void BM_Reprice200Lines50Rules(benchmark::State& state) {
  const FixedClock clock(DateTime::local(2026, 3, 5, 12, 0));
  const PromoEngine engine(clock);
  const auto lines = bigCart();
  const auto rules = bench::benchPromotions(50);
  for (auto _ : state) {
    benchmark::DoNotOptimize(engine.evaluate(lines, rules));
  }
  state.SetLabel("200 lines, 50 active rules");
}
BENCHMARK(BM_Reprice200Lines50Rules)->Unit(benchmark::kMicrosecond);
TAMBERLO_BENCH_TARGET(.benchmark = "BM_Reprice200Lines50Rules", .label = "promotion re-price 200 lines, 50 rules",
                      .target = 1000, .unit = "us");

}  // namespace
}  // namespace tamberlo
