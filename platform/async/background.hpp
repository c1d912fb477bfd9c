#pragma once

#include <memory>
#include <type_traits>

#include "platform/async/background_work.hpp"
#include "platform/async/future.hpp"
#include "platform/async/scheduler.hpp"
#include "platform/async/worker_threads.hpp"

namespace tamberlo {

template <class F>
auto runInBackground(Scheduler& scheduler, F task) -> Future<std::invoke_result_t<F>> {
  using R = std::invoke_result_t<F>;
  Promise<R> promise;
  backgroundWorkStarted(&scheduler);
  // The promise moves into what is posted, so its last copy always dies on
  // the loop thread.
  runOnWorker([&scheduler, promise, task = std::move(task)]() mutable {
    std::function<void()> deliver;
    {
      // What the task holds is gone before the scheduler may go.
      F work = std::move(task);
      try {
        if constexpr (std::is_void_v<R>) {
          work();
          deliver = [promise = std::move(promise)] { promise.setValue(); };
        } else {
          auto result = std::make_shared<R>(work());
          deliver = [promise = std::move(promise), result] { promise.setValue(std::move(*result)); };
        }
      } catch (...) {
        auto error = std::current_exception();
        deliver = [promise = std::move(promise), error] { promise.setException(error); };
      }
    }
    scheduler.post(std::move(deliver));
    backgroundWorkFinished(&scheduler);
  });
  return promise.future();
}

}  // namespace tamberlo
