#include "platform/async/worker_threads.hpp"

#include <deque>
#include <mutex>
#include <semaphore>
#include <thread>

namespace tamberlo {
namespace {

// Every work queued is claimed once: by a free thread, woken through the
// semaphore, or by a thread started for it. The loop wakes a thread with
// a semaphore, not a condition variable: signalling one can wait until
// threads woken before have run, and on a busy machine that is long.
class WorkerThreads {
 public:
  static constexpr size_t kKeptFree = 16;

  void run(std::function<void()> work) {
    bool wake = false;
    {
      std::lock_guard lock(mutex_);
      queue_.push_back(std::move(work));
      if (free_ > 0) {
        --free_;
        wake = true;
      }
    }
    if (wake) {
      woken_.release();
    } else {
      std::thread([this] { serve(); }).detach();
    }
  }

 private:
  void serve() {
    for (;;) {
      // Gone before the thread waits: what the work holds is freed now.
      next()();
      {
        std::lock_guard lock(mutex_);
        // A burst of work leaves no more threads waiting than this.
        if (free_ >= kKeptFree) return;
        ++free_;
      }
      woken_.acquire();
    }
  }

  std::function<void()> next() {
    std::lock_guard lock(mutex_);
    std::function<void()> work = std::move(queue_.front());
    queue_.pop_front();
    return work;
  }

  std::mutex mutex_;
  std::deque<std::function<void()>> queue_;
  size_t free_ = 0;  // threads done with their work and not claimed again
  std::counting_semaphore<> woken_{0};
};

// Never destroyed: its threads wait on it until the process ends.
WorkerThreads& workerThreads() {
  static WorkerThreads* instance = new WorkerThreads;
  return *instance;
}

}  // namespace

void runOnWorker(std::function<void()> work) { workerThreads().run(std::move(work)); }

}  // namespace tamberlo
