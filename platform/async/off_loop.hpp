#pragma once

#include <memory>
#include <type_traits>
#include <utility>

#include "platform/async/background.hpp"
#include "platform/async/background_work.hpp"
#include "platform/async/future.hpp"
#include "platform/async/scheduler.hpp"
#include "platform/async/worker_threads.hpp"

namespace tamberlo {

// Shares a large value whose last owner, wherever it lets go, frees it on
// a worker thread: freeing every row of a shop takes the loop too long.
// The thread is counted against the scheduler, which waits for it, but
// posts nothing to it: the last owner may let go once the scheduler is gone.
template <class T>
std::shared_ptr<T> freedOffLoop(Scheduler& scheduler, T value) {
  const Scheduler* owner = &scheduler;
  return std::shared_ptr<T>(new T(std::move(value)), [owner](T* held) {
    backgroundWorkStarted(owner);
    runOnWorker([owner, held] {
      delete held;
      backgroundWorkFinished(owner);
    });
  });
}

// Runs `work` on a worker thread when its input is large, here otherwise.
// The result comes shared, as a future hands out copies of its value; a
// large one is freed off the loop as well.
template <class F>
auto offLoopWhen(bool large, Scheduler& scheduler, F work) -> Future<std::shared_ptr<std::invoke_result_t<F>>> {
  using R = std::invoke_result_t<F>;
  if (!large) return Future<std::shared_ptr<R>>::value(std::make_shared<R>(work()));
  return runInBackground(scheduler,
                         [&scheduler, work = std::move(work)]() mutable { return freedOffLoop(scheduler, work()); });
}

}  // namespace tamberlo
