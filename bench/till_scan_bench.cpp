#include <benchmark/benchmark.h>

#include "bench/support/bench_targets.hpp"
#include "bench/support/bench_till_page.hpp"
#include "features/hub/till_cart/till_controller.hpp"

namespace tamberlo {
namespace {

constexpr int kProducts = 100000;
constexpr int kLinesBeforeClear = 20;

std::vector<Product> catalogue() {
  std::vector<Product> products;
  products.reserve(kProducts);
  for (int i = 0; i < kProducts; ++i) {
    Product p;
    p.id = "p_" + std::to_string(i);
    p.storeId = bench::BenchTillPage::kShop;
    p.name = "สินค้าทดสอบ " + std::to_string(i);
    p.price = 5.0 + (i % 97) * 1.25;
    p.barcodes = {std::to_string(8850000000000LL + i)};
    p.sortOrder = i;
    products.push_back(std::move(p));
  }
  return products;
}

// A 13-digit wedge scan on the real page: thirteen key presses and Enter
// through the application's key filter, until the new cart line is laid
// out and the window painted. The cart is emptied every 20 lines, untimed.
void BM_TillWedgeScan100kProducts(benchmark::State& state) {
  bench::BenchTillPage till({1920, 1080}, catalogue());
  TillController& cart = till.hub.tillCartProvider();
  long long next = 0;
  for (auto _ : state) {
    const QString code = QString::number(8850000000000LL + (next++ * 7919) % kProducts);
    till.type(code);
    till.layOutAndPaint();
    if (cart.state().lines.size() >= kLinesBeforeClear) {
      state.PauseTiming();
      cart.clearCart({.playSound = false, .withGrace = false});
      till.settle();
      state.ResumeTiming();
    }
  }
  if (cart.state().lines.empty() && next % kLinesBeforeClear != 0) state.SkipWithError("the scans added nothing");
  state.SetLabel("1920x1080, 100,000 products, wedge scan to painted line");
}
BENCHMARK(BM_TillWedgeScan100kProducts)->Unit(benchmark::kMillisecond);
TAMBERLO_BENCH_TARGET(.benchmark = "BM_TillWedgeScan100kProducts",
                      .label = "till wedge scan of 13 digits, 100,000 products, laid out and painted", .target = 16,
                      .unit = "ms");

}  // namespace
}  // namespace tamberlo
