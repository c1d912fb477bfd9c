#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>

#include "platform/codec/base64.hpp"
#include "services/bridge/customer_display_snapshot.hpp"

namespace tamberlo {
namespace {

// A shop with a 200 KB logo and a 30-line cart: what the till builds and
// encodes on every cart change.
ShopSettings shopWithLogo() {
  ShopSettings shop;
  shop.vatEnabled = true;
  shop.logoBytes = ShopSettings::Bytes(200 * 1024);
  for (size_t i = 0; i < shop.logoBytes->size(); ++i) (*shop.logoBytes)[i] = static_cast<uint8_t>(i * 31);
  return shop;
}

CustomerDisplaySnapshot cart() {
  CustomerDisplaySnapshot snapshot{.mode = CustomerDisplayMode::cart, .totalHint = 300};
  for (int i = 0; i < 30; ++i)
    snapshot.lines.push_back({.name = "น้ำดื่ม " + std::to_string(i), .qty = 1, .listPrice = 10});
  return snapshot;
}

// One line with the figure beside its target. Runs first: the thousands of
// large copies of the runs below slow this process's later allocations.
void BM_CartPushSummary(benchmark::State& state) {
  constexpr int kPushes = 200;
  constexpr double kTargetUs = 200;
  const ShopSettings shop = shopWithLogo();
  const CustomerDisplaySnapshot snapshot = cart();
  // The first push of a logo encodes it; the figure is for the pushes after.
  benchmark::DoNotOptimize(snapshot.withShopMoney(shop, 300));
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kPushes; ++i) {
      const ShopSettings copy = shop;
      benchmark::DoNotOptimize(snapshot.withShopMoney(copy, 300));
    }
    const std::chrono::duration<double, std::micro> spent = std::chrono::steady_clock::now() - start;
    std::printf("customer display cart push, 200 KB logo: %.1f us (target %.0f us)\n", spent.count() / kPushes,
                kTargetUs);
  }
}
BENCHMARK(BM_CartPushSummary)->Iterations(1);

void BM_CartPushWithLogo(benchmark::State& state) {
  // Each push gets its own copy of the settings, as a producer reading the
  // settings holder does.
  const ShopSettings shop = shopWithLogo();
  const CustomerDisplaySnapshot snapshot = cart();
  for (auto _ : state) {
    const ShopSettings copy = shop;
    benchmark::DoNotOptimize(snapshot.withShopMoney(copy, 300));
  }
}
BENCHMARK(BM_CartPushWithLogo)->Unit(benchmark::kMicrosecond);

// What every push would cost without the cache.
void BM_EncodeLogoEveryTime(benchmark::State& state) {
  const ShopSettings shop = shopWithLogo();
  for (auto _ : state) benchmark::DoNotOptimize(base64Encode(*shop.logoBytes));
}
BENCHMARK(BM_EncodeLogoEveryTime)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tamberlo
