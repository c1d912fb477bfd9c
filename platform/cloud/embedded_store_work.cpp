/*
 * Runs queued work one piece at a time on a single thread, while the mutex guards the queue and
 * the stop flag.
 */
#include "platform/cloud/embedded_store_work.hpp"

namespace tamberlo {

EmbeddedStoreWork::EmbeddedStoreWork(Scheduler& scheduler, const std::string& file, EmbeddedStoreThread thread)
    : scheduler_(scheduler), database_(file), thread_(thread) {
  // Started in the body, once the members that serve() uses are built.
  if (thread_ == EmbeddedStoreThread::Worker) worker_ = std::thread([this] { serve(); });
}

EmbeddedStoreWork::~EmbeddedStoreWork() {
  if (!worker_.joinable()) return;
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  queued_.notify_one();
  worker_.join();
}

void EmbeddedStoreWork::enqueue(std::function<void()> work) {
  {
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(work));
  }
  queued_.notify_one();
}

void EmbeddedStoreWork::serve() {
  for (;;) {
    std::function<void()> work;
    {
      std::unique_lock lock(mutex_);
      queued_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
      // Tests the queue, not stopping_, so work left at shutdown still runs.
      if (queue_.empty()) return;
      work = std::move(queue_.front());
      queue_.pop_front();
    }
    // Runs unlocked, so others can enqueue meanwhile.
    work();
  }
}

}  // namespace tamberlo
