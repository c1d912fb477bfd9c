/*
 * Keeps a count of running background tasks for each scheduler, behind one mutex, and lets a
 * thread block until a scheduler's count is gone. Every start must be matched by one finish, or
 * that wait doesn't end.
 */
#include "platform/async/background_work.hpp"

#include <condition_variable>
#include <map>
#include <mutex>

namespace tamberlo {
namespace {

struct Workers {
  std::mutex mutex;
  std::condition_variable finished;
  std::map<const Scheduler*, int> running;
};

// Never destroyed: a worker that frees a value may still report in while
// the process exits.
Workers& workers() {
  static Workers* instance = new Workers;
  return *instance;
}

}  // namespace

void backgroundWorkStarted(const Scheduler* scheduler) {
  std::lock_guard lock(workers().mutex);
  ++workers().running[scheduler];
}

void backgroundWorkFinished(const Scheduler* scheduler) {
  {
    std::lock_guard lock(workers().mutex);
    auto it = workers().running.find(scheduler);
    // Zero is stored as absence, which is what the wait tests for.
    if (it != workers().running.end() && --it->second == 0) workers().running.erase(it);
  }
  // Waiters for different schedulers share the condition variable, so all are woken to recheck
  // their own.
  workers().finished.notify_all();
}

void waitForBackgroundWork(const Scheduler* scheduler) {
  std::unique_lock lock(workers().mutex);
  workers().finished.wait(lock, [scheduler] { return !workers().running.contains(scheduler); });
}

}  // namespace tamberlo
