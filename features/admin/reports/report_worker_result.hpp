#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>

#include "platform/async/background.hpp"
#include "platform/async/scheduler.hpp"

namespace tamberlo {

// Runs a page's computation over shared rows on a worker and hands back
// only the latest one's result: a newer run, or the page going away,
// drops what an older run returns.
template <class T>
class ReportWorkerResult {
 public:
  explicit ReportWorkerResult(Scheduler& scheduler) : scheduler_(scheduler) {}
  ~ReportWorkerResult() { *alive_ = false; }
  ReportWorkerResult(const ReportWorkerResult&) = delete;
  ReportWorkerResult& operator=(const ReportWorkerResult&) = delete;

  // `work` must own what it reads (capture shared rows by value).
  void run(std::function<T()> work, std::function<void(T)> done, std::function<void(std::exception_ptr)> failed) {
    const uint64_t generation = ++generation_;
    running_ = true;
    std::weak_ptr<bool> alive = alive_;
    // The result comes boxed so that `done` takes it by moving, not copying
    // what the future holds.
    runInBackground(scheduler_, [work = std::move(work)] { return std::make_shared<T>(work()); })
        .onComplete([this, alive, generation, done = std::move(done),
                     failed = std::move(failed)](const Future<std::shared_ptr<T>>& result) {
          if (!alive.lock() || generation != generation_) return;
          running_ = false;
          if (result.hasError()) {
            failed(result.exception());
          } else {
            done(std::move(*result.get()));
          }
        });
  }
  bool running() const { return running_; }

 private:
  Scheduler& scheduler_;
  uint64_t generation_ = 0;
  bool running_ = false;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace tamberlo
