#pragma once

#include <memory>
#include <type_traits>
#include <utility>

#include "platform/async/background.hpp"
#include "platform/async/future.hpp"
#include "platform/async/scheduler.hpp"

namespace tamberlo {

// Shares a large value whose last owner, wherever it lets go, frees it on
// a worker thread: freeing every row of a shop takes the loop too long.
template <class T>
std::shared_ptr<T> freedOffLoop(Scheduler& scheduler, T value) {
  return std::shared_ptr<T>(new T(std::move(value)), [&scheduler](T* held) {
    runInBackground(scheduler, [held] { delete held; });
  });
}

// Runs `work` on a worker thread when its input is large, here otherwise.
// The result comes shared, as a future hands out copies of its value; a
// large one is freed off the loop as well.
template <class F>
auto offLoopWhen(bool large, Scheduler& scheduler, F work)
    -> Future<std::shared_ptr<std::invoke_result_t<F>>> {
  using R = std::invoke_result_t<F>;
  if (!large) return Future<std::shared_ptr<R>>::value(std::make_shared<R>(work()));
  return runInBackground(scheduler, [&scheduler, work = std::move(work)]() mutable {
    return freedOffLoop(scheduler, work());
  });
}

}  // namespace tamberlo
