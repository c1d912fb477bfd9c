#pragma once
// Targets for benchmark figures. A benchmark names the figure it is judged
// by (its time per iteration, or one of its counters) and the target its
// issue set; the benchmark main prints each figure beside its target in one
// line, so scripts/bench reads as a list of figures against targets.
#include <string>

namespace tamberlo::bench {

struct FigureTarget {
  std::string benchmark;  // as Google Benchmark names the run, e.g. "BM_Scale/100000"
  std::string label;      // what the line calls the figure
  std::string counter;    // empty: real time per iteration
  double target = 0;      // 0: no target set
  std::string unit;       // "ns", "us", "ms", "s", or the counter's own unit
};

// Registers at static initialisation; returns a dummy for the macro below.
int registerTarget(FigureTarget target);

}  // namespace tamberlo::bench

#define TAMBERLO_BENCH_CONCAT2(a, b) a##b
#define TAMBERLO_BENCH_CONCAT(a, b) TAMBERLO_BENCH_CONCAT2(a, b)
#define TAMBERLO_BENCH_TARGET(...)                                                         \
  static const int TAMBERLO_BENCH_CONCAT(tamberloBenchTarget, __LINE__) [[maybe_unused]] = \
      ::tamberlo::bench::registerTarget(::tamberlo::bench::FigureTarget{__VA_ARGS__})
