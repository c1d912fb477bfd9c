#pragma once

#include <chrono>
#include <functional>

#include "platform/async/scheduler.hpp"

namespace tamberlo {

// Runs a task every period until stopped or destroyed; starting again
// replaces the running one.
class ServiceReplyTicker {
 public:
  static constexpr std::chrono::milliseconds kPeriod{450};

  explicit ServiceReplyTicker(Scheduler& scheduler) : scheduler_(scheduler) {}
  ~ServiceReplyTicker() { stop(); }
  ServiceReplyTicker(const ServiceReplyTicker&) = delete;
  ServiceReplyTicker& operator=(const ServiceReplyTicker&) = delete;

  void start(std::function<void()> task) {
    stop();
    task_ = std::move(task);
    arm();
  }
  void stop() { timer_.cancel(); }

 private:
  void arm() {
    timer_ = scheduler_.after(kPeriod, [this] {
      arm();
      task_();
    });
  }

  Scheduler& scheduler_;
  std::function<void()> task_;
  TimerHandle timer_;
};

}  // namespace tamberlo
