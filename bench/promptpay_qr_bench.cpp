/*
 * Times the drawing of one PromptPay payload as a PNG of size 900; the payload is built once
 * before the loop, so only toPng is measured, against a 30 ms goal.
 */
#include <benchmark/benchmark.h>

#include "bench/support/bench_targets.hpp"
#include "services/payments/promptpay_qr.hpp"

namespace tamberlo {
namespace {

void BM_PromptPayToPng900(benchmark::State& state) {
  const std::string payload = PromptPayQr::buildPayload("0897654321", 1234.50);
  for (auto _ : state) benchmark::DoNotOptimize(PromptPayQr::toPng(payload, 900));
}
BENCHMARK(BM_PromptPayToPng900)->Unit(benchmark::kMillisecond);
TAMBERLO_BENCH_TARGET(.benchmark = "BM_PromptPayToPng900", .label = "promptpay toPng 900px", .target = 30,
                      .unit = "ms");

}  // namespace
}  // namespace tamberlo
