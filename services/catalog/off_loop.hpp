#pragma once

#include <memory>
#include <type_traits>
#include <utility>

#include "platform/async/background.hpp"
#include "platform/async/future.hpp"
#include "platform/async/scheduler.hpp"

namespace tamberlo {

// Runs `work` on a worker thread when its input is large, here otherwise.
template <class F>
auto offLoopWhen(bool large, Scheduler& scheduler, F work) -> Future<std::invoke_result_t<F>> {
  if (!large) return Future<std::invoke_result_t<F>>::value(work());
  return runInBackground(scheduler, std::move(work));
}

// Shares a large value whose last owner, wherever it lets go, frees it on
// a worker thread: freeing every row of a shop takes the loop too long.
template <class T>
std::shared_ptr<const T> freedOffLoop(Scheduler& scheduler, T value) {
  return std::shared_ptr<const T>(new T(std::move(value)), [&scheduler](const T* held) {
    runInBackground(scheduler, [held] { delete held; });
  });
}

}  // namespace tamberlo
