#pragma once

#include <chrono>
#include <string>

#include "core/shell_errors.hpp"
#include "platform/async/future.hpp"

namespace tamberlo {

// Fails with StateError(message) when `future` has not finished after
// `limit`; its own errors pass unchanged. The late result is ignored: the
// work itself is not cancelled.
template <class T>
Future<T> withTimeLimit(Scheduler& scheduler, Future<T> future, std::chrono::milliseconds limit, std::string message) {
  Promise<T> out;
  TimerHandle timer = scheduler.after(limit, [out, message] { out.setError(StateError(message)); });
  future.onComplete([out, timer](const Future<T>& done) mutable {
    timer.cancel();
    if (!out.isDone()) done.forwardTo(out);
  });
  return out.future();
}

}  // namespace tamberlo
