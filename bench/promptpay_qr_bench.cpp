#include <benchmark/benchmark.h>

#include <cstdio>

#include "services/payments/promptpay_qr.hpp"

namespace tamberlo {
namespace {

constexpr double kTargetMs = 30.0;

void BM_PromptPayToPng900(benchmark::State& state) {
  const std::string payload = PromptPayQr::buildPayload("0897654321", 1234.50);
  for (auto _ : state) benchmark::DoNotOptimize(PromptPayQr::toPng(payload, 900));
}
BENCHMARK(BM_PromptPayToPng900)->Unit(benchmark::kMillisecond);

// One line per figure, beside its target.
class TargetReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const auto& run : runs) {
      if (run.run_type != Run::RT_Iteration) continue;
      const double ms = run.GetAdjustedRealTime();
      std::printf("promptpay toPng 900px: %.1f ms (target %.0f ms)%s\n", ms, kTargetMs, ms <= kTargetMs ? "" : " OVER");
    }
  }
  bool ReportContext(const Context&) override { return true; }
};

}  // namespace
}  // namespace tamberlo

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  tamberlo::TargetReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
