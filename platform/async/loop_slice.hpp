#pragma once

#include <chrono>
#include <cstddef>

#include "platform/async/future.hpp"
#include "platform/async/scheduler.hpp"

namespace tamberlo {

// Splits a long walk on the loop into turns of about `budget` each:
// `spent()` says when to give the loop its turn (`yield()`), so work that
// grows with a shop's catalogue never holds the loop past a frame.
class LoopSlice {
 public:
  // 6 ms: a step now and then takes a few milliseconds of its own (a page
  // fault, a list growing), so a slice keeps room for one within a frame.
  explicit LoopSlice(Scheduler& scheduler, std::chrono::milliseconds budget = std::chrono::milliseconds(6))
      : scheduler_(scheduler), budget_(budget), sliceEnd_(std::chrono::steady_clock::now() + budget) {}

  // Checks the time every 32 steps.
  bool spent() {
    if (restart_) {
      restart_ = false;
      sliceEnd_ = std::chrono::steady_clock::now() + budget_;
    }
    if (++steps_ % 32 != 0) return false;
    return std::chrono::steady_clock::now() >= sliceEnd_;
  }
  // The next turn of the loop; the slice starts again with the next step.
  Future<void> yield() {
    restart_ = true;
    return nextLoopTurn(scheduler_);
  }

 private:
  Scheduler& scheduler_;
  std::chrono::milliseconds budget_;
  std::chrono::steady_clock::time_point sliceEnd_;
  size_t steps_ = 0;
  bool restart_ = false;
};

}  // namespace tamberlo
