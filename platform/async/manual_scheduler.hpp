#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>

#include "platform/async/scheduler.hpp"

namespace tamberlo {

// Virtual time for tests: nothing runs until advance() or runUntilIdle().
// Due tasks run in time order; tasks due at the same instant run in the order
// they were scheduled.
class ManualScheduler : public Scheduler {
 public:
  explicit ManualScheduler(DateTime wallStart = DateTime::utc(2026, 1, 1, 3, 0, 0));
  // Waits for the worker threads that will still post here.
  ~ManualScheduler() override;

  void post(std::function<void()> task) override;
  void microtask(std::function<void()> task) override;
  TimerHandle after(std::chrono::milliseconds delay, std::function<void()> task) override;
  std::chrono::milliseconds now() const override { return now_; }
  DateTime wallNow() const override;

  // Moves time forward by d, running everything that falls due on the way.
  void advance(std::chrono::milliseconds d);
  // Runs posted tasks and microtasks without moving time.
  void runUntilIdle();
  // Runs posted tasks, waiting for those that worker threads post, until
  // `done` answers true; false when real time `patience` ran out first.
  bool runUntil(const std::function<bool()>& done, std::chrono::milliseconds patience = std::chrono::seconds(60));
  // Number of tasks and timers waiting.
  size_t pending() const;

 private:
  struct Timer {
    std::function<void()> task;
    std::shared_ptr<bool> cancelled;
  };
  void drainMicrotasks();
  bool runOnePosted();

  std::chrono::milliseconds now_{0};
  DateTime wallStart_;
  uint64_t sequence_ = 0;
  std::multimap<std::pair<std::chrono::milliseconds, uint64_t>, Timer> timers_;
  std::deque<std::function<void()>> microtasks_;
  mutable std::mutex postedMutex_;
  std::condition_variable postedChanged_;
  std::deque<std::function<void()>> posted_;
};

}  // namespace tamberlo
