#pragma once
// The loop of the program on virtual time, with every task it runs timed:
// the longest task is the longest stretch the till could not answer.
#include <algorithm>
#include <chrono>
#include <functional>
#include <utility>

#include "platform/async/background_work.hpp"
#include "platform/async/manual_scheduler.hpp"

namespace tamberlo::bench {

class TimedLoop : public Scheduler {
 public:
  TimedLoop() = default;
  ~TimedLoop() override { waitForBackgroundWork(this); }
  void post(std::function<void()> task) override { inner_.post(timed(std::move(task))); }
  void microtask(std::function<void()> task) override { inner_.microtask(timed(std::move(task))); }
  TimerHandle after(std::chrono::milliseconds delay, std::function<void()> task) override {
    return inner_.after(delay, timed(std::move(task)));
  }
  std::chrono::milliseconds now() const override { return inner_.now(); }
  DateTime wallNow() const override { return inner_.wallNow(); }

  void advance(std::chrono::milliseconds d) { inner_.advance(d); }
  void runUntilIdle() { inner_.runUntilIdle(); }
  bool runUntil(const std::function<bool()>& done, std::chrono::milliseconds patience = std::chrono::seconds(60)) {
    return inner_.runUntil(done, patience);
  }
  // Runs a task as one turn of the loop would, timed with the others.
  void measure(const std::function<void()>& task) {
    const auto start = std::chrono::steady_clock::now();
    task();
    const std::chrono::duration<double, std::milli> spent = std::chrono::steady_clock::now() - start;
    longestMs_ = std::max(longestMs_, spent.count());
    busyMs_ += spent.count();
  }
  double longestMs() const { return longestMs_; }
  // The longest task since the last call.
  double takeLongestMs() { return std::exchange(longestMs_, 0.0); }
  // All the loop's time in tasks since the last call.
  double takeBusyMs() { return std::exchange(busyMs_, 0.0); }

 private:
  std::function<void()> timed(std::function<void()> task) {
    return [this, task = std::move(task)] { measure(task); };
  }
  ManualScheduler inner_;
  double longestMs_ = 0;
  double busyMs_ = 0;
};

}  // namespace tamberlo::bench
