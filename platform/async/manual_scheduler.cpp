/*
 * Runs a loop on virtual time from three queues: microtasks, posted tasks and timers. Microtasks
 * are drained first and again after each posted task or timer, and the posted queue is emptied
 * before the next due timer fires. advance() alone moves the clock, while runUntil() also blocks
 * in real time for posts from other threads. Only the posted queue is locked, so the other two
 * must be touched from the loop thread alone.
 */
#include "platform/async/manual_scheduler.hpp"

#include "platform/async/background_work.hpp"
#include "platform/async/stranded_frames.hpp"

namespace tamberlo {

ManualScheduler::ManualScheduler(DateTime wallStart) : wallStart_(wallStart) {}

ManualScheduler::~ManualScheduler() { waitForBackgroundWork(this); }

void ManualScheduler::post(std::function<void()> task) {
  {
    std::lock_guard lock(postedMutex_);
    posted_.push_back(std::move(task));
  }
  postedChanged_.notify_all();
}

void ManualScheduler::microtask(std::function<void()> task) { microtasks_.push_back(std::move(task)); }

TimerHandle ManualScheduler::after(std::chrono::milliseconds delay, std::function<void()> task) {
  auto cancelled = std::make_shared<bool>(false);
  if (delay.count() < 0) delay = std::chrono::milliseconds(0);
  // The sequence number breaks ties between equal due times, so timers due together fire in the
  // order they were scheduled.
  timers_.emplace(std::make_pair(now_ + delay, sequence_++), Timer{std::move(task), cancelled});
  return TimerHandle(cancelled);
}

DateTime ManualScheduler::wallNow() const {
  return wallStart_.add(std::chrono::duration_cast<std::chrono::microseconds>(now_));
}

void ManualScheduler::drainMicrotasks() {
  while (!microtasks_.empty()) {
    auto task = std::move(microtasks_.front());
    microtasks_.pop_front();
    task();
  }
  // Between tasks no frame is running: free those stranded.
  freeStrandedFrames();
}

bool ManualScheduler::runOnePosted() {
  std::function<void()> task;
  {
    std::lock_guard lock(postedMutex_);
    if (posted_.empty()) return false;
    task = std::move(posted_.front());
    posted_.pop_front();
  }
  // Runs with the lock released, since the task may itself call post().
  task();
  drainMicrotasks();
  return true;
}

void ManualScheduler::runUntilIdle() {
  drainMicrotasks();
  while (runOnePosted()) {
  }
  // Zero-delay timers are due now.
  advance(std::chrono::milliseconds(0));
}

bool ManualScheduler::runUntil(const std::function<bool()>& done, std::chrono::milliseconds patience) {
  const auto deadline = std::chrono::steady_clock::now() + patience;
  for (;;) {
    runUntilIdle();
    if (done()) return true;
    std::unique_lock lock(postedMutex_);
    // The predicate is checked under the lock, so a task posted since runUntilIdle() returned ends
    // the wait at once.
    if (!postedChanged_.wait_until(lock, deadline, [this] { return !posted_.empty(); })) return done();
  }
}

void ManualScheduler::advance(std::chrono::milliseconds d) {
  const auto target = now_ + d;
  drainMicrotasks();
  while (runOnePosted()) {
  }
  while (!timers_.empty() && timers_.begin()->first.first <= target) {
    auto it = timers_.begin();
    // The clock stands at the timer's due time while it runs, so timers it sets count from there:
    // in advance(10 ms) from 0, a timer at 4 that calls after(5 ms) gets one due at 9, which still
    // fires in this call.
    now_ = it->first.first;
    Timer timer = std::move(it->second);
    timers_.erase(it);
    if (!*timer.cancelled) {
      *timer.cancelled = true;
      timer.task();
    }
    drainMicrotasks();
    while (runOnePosted()) {
    }
  }
  now_ = target;
}

size_t ManualScheduler::pending() const {
  std::lock_guard lock(postedMutex_);
  size_t live = 0;
  // A cancelled timer stays in the map until its due time, so it is skipped here.
  for (const auto& [key, timer] : timers_) live += *timer.cancelled ? 0 : 1;
  return live + posted_.size() + microtasks_.size();
}

}  // namespace tamberlo
