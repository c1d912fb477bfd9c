// The main of every benchmark program: runs the benchmarks and prints one
// line per figure, "label: figure unit (target T unit)".
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <vector>

#include "bench/support/bench_targets.hpp"

namespace tamberlo::bench {
namespace {

// A function static, so that registerTarget, called while other sources initialise their own
// statics, finds a built vector whatever order they run in.
std::vector<FigureTarget>& targets() {
  static std::vector<FigureTarget> all;
  return all;
}

// An unknown name gives 0 and realTimeIn divides by the result, so a target without a counter
// needs one of these four units.
double secondsPer(const std::string& unit) {
  static const std::map<std::string, double> scale = {{"ns", 1e-9}, {"us", 1e-6}, {"ms", 1e-3}, {"s", 1.0}};
  const auto it = scale.find(unit);
  return it == scale.end() ? 0 : it->second;
}

// The run's time divided by its unit's multiplier is seconds: 2500 ns / 1e9 = 2.5e-6 s, which over
// 1e-6 gives 2.5 us.
double realTimeIn(const benchmark::BenchmarkReporter::Run& run, const std::string& unit) {
  const double perIteration = run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
  return perIteration / secondsPer(unit);
}

// The target is an upper bound and meeting it exactly passes: 12.3456 ms against 10 prints as
// 12.35 ms with the OVER TARGET mark.
void printLine(const std::string& label, double figure, const std::string& unit, double target) {
  if (target > 0) {
    std::printf("%s: %.4g %s (target %.4g %s)%s\n", label.c_str(), figure, unit.c_str(), target, unit.c_str(),
                figure <= target ? "" : "  OVER TARGET");
  } else {
    std::printf("%s: %.4g %s (no target)\n", label.c_str(), figure, unit.c_str());
  }
}

class FigureReporter : public benchmark::BenchmarkReporter {
 public:
  // True lets the benchmarks run; the library's usual header is not printed.
  bool ReportContext(const Context&) override { return true; }

  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.error_occurred) {
        std::printf("%s: failed: %s\n", run.benchmark_name().c_str(), run.error_message.c_str());
        continue;
      }
      bool named = false;
      // One run may match several targets, say its time and a counter, and prints a line for each.
      for (const FigureTarget& t : targets()) {
        if (t.benchmark != run.benchmark_name()) continue;
        named = true;
        if (t.counter.empty()) {
          printLine(t.label, realTimeIn(run, t.unit), t.unit, t.target);
        } else if (const auto c = run.counters.find(t.counter); c != run.counters.end()) {
          printLine(t.label, c->second.value, t.unit, t.target);
        }
      }
      if (!named) printLine(run.benchmark_name(), realTimeIn(run, "us"), "us", 0);
      // A benchmark labels its run with what took longest, to say where to look.
      if (named && !run.report_label.empty()) std::printf("  (%s)\n", run.report_label.c_str());
    }
    // Piped output is buffered, so flushing shows each batch as soon as it is reported.
    std::fflush(stdout);
  }
};

}  // namespace

int registerTarget(FigureTarget target) {
  targets().push_back(std::move(target));
  return 0;
}

}  // namespace tamberlo::bench

int main(int argc, char** argv) {
  // Takes out the flags the library knows; whatever is left over ends the program before a
  // benchmark runs.
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  tamberlo::bench::FigureReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
