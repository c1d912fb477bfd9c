#pragma once

#include <chrono>
#include <functional>

#include "platform/async/timer_handle.hpp"
#include "platform/time/date_time.hpp"

namespace tamberlo {

// The one loop that all logic runs on. post() may be called from any thread;
// everything else belongs to the loop thread.
class Scheduler {
 public:
  virtual ~Scheduler() = default;

  // Runs the task on a later turn of the loop.
  virtual void post(std::function<void()> task) = 0;
  // Runs the task before the next posted or timed task.
  virtual void microtask(std::function<void()> task) = 0;
  virtual TimerHandle after(std::chrono::milliseconds delay, std::function<void()> task) = 0;
  // Monotonic time since the scheduler started.
  virtual std::chrono::milliseconds now() const = 0;
  // Wall-clock time; advances together with now().
  virtual DateTime wallNow() const = 0;
};

}  // namespace tamberlo
