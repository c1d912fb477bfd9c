#pragma once

#include <functional>
#include <memory>
#include <type_traits>

#include "platform/async/future.hpp"
#include "platform/async/scheduler.hpp"
#include "platform/cloud/cloud_error.hpp"
#include "platform/cloud/embedded_faults.hpp"

namespace tamberlo {

// Where every call of one embedded client passes: it completes on a later
// turn of the scheduler's loop (never inside the call), after the faults
// planned for it. Once the client is gone, nothing of it completes.
class EmbeddedCallGate {
 public:
  EmbeddedCallGate(Scheduler& scheduler, EmbeddedFaults& faults) : scheduler_(scheduler), faults_(faults) {}
  ~EmbeddedCallGate() { *alive_ = false; }
  EmbeddedCallGate(const EmbeddedCallGate&) = delete;
  EmbeddedCallGate& operator=(const EmbeddedCallGate&) = delete;

  Scheduler& scheduler() { return scheduler_; }
  EmbeddedFaults& faults() { return faults_; }

  // A call that may meet the planned faults; `serve` runs when the call
  // arrives and its throw fails the call.
  template <class T>
  Future<T> call(std::function<Future<T>()> serve) {
    return callAnswering<T>(forwarding(std::move(serve)));
  }

  // The same, where `serve` answers the call's own promise: a large answer
  // is moved there, not copied.
  template <class T>
  Future<T> callAnswering(std::function<void(const Promise<T>&)> serve) {
    const auto decision = faults_.nextCall();
    Promise<T> promise;
    if (decision.kind == EmbeddedFaults::Decision::Kind::Hang) return promise.future();
    if (decision.kind == EmbeddedFaults::Decision::Kind::Fail) {
      const CloudException error(decision.code, decision.message);
      serve = [error](const Promise<T>&) { throw error; };
    }
    schedule(decision.delay, promise, std::move(serve));
    return promise.future();
  }

  // Served on the next turn, past the planned faults (work on this device,
  // or a step inside a call that already met them).
  template <class T>
  Future<T> later(std::function<Future<T>()> serve) {
    Promise<T> promise;
    schedule(std::chrono::milliseconds(0), promise, forwarding(std::move(serve)));
    return promise.future();
  }

  template <class T>
  Future<T> failLater(CloudException error) {
    return later<T>([error]() -> Future<T> { throw error; });
  }

  // `f` of the value of `work` (a store's answer), on the loop while the
  // client lives; a failure of `work` or a throw of `f` fails the answer.
  template <class T, class U, class F>
  Future<T> whenAnswered(const Future<U>& work, F f) {
    Promise<T> promise;
    answerWhenDone(promise, work, std::move(f));
    return promise.future();
  }

  // As whenAnswered, into `promise`.
  template <class T, class U, class F>
  void answerWhenDone(const Promise<T>& promise, const Future<U>& work, F f) {
    work.onComplete([alive = alive_, promise, f = std::move(f)](const Future<U>& done) mutable {
      if (!*alive) return;
      try {
        if constexpr (std::is_void_v<T>) {
          f(done.get());
          promise.setValue();
        } else {
          promise.setValue(f(done.get()));
        }
      } catch (...) {
        promise.setException(std::current_exception());
      }
    });
  }

  // Runs `task` on the next turn while the client lives.
  void soon(std::function<void()> task) {
    scheduler_.post([alive = alive_, task = std::move(task)] {
      if (*alive) task();
    });
  }

 private:
  // A serve that answers with a future, as one that answers the promise.
  template <class T>
  std::function<void(const Promise<T>&)> forwarding(std::function<Future<T>()> serve) {
    return [alive = alive_, serve = std::move(serve)](const Promise<T>& promise) {
      // A call still under way when the client goes answers nothing.
      serve().onComplete([alive, promise](const Future<T>& served) {
        if (*alive) served.forwardTo(promise);
      });
    };
  }

  template <class T>
  void schedule(std::chrono::milliseconds delay, Promise<T> promise, std::function<void(const Promise<T>&)> serve) {
    auto task = [alive = alive_, promise, serve = std::move(serve)] {
      if (!*alive) return;
      try {
        serve(promise);
      } catch (...) {
        promise.setException(std::current_exception());
      }
    };
    if (delay.count() > 0) {
      scheduler_.after(delay, std::move(task));
    } else {
      scheduler_.post(std::move(task));
    }
  }

  Scheduler& scheduler_;
  EmbeddedFaults& faults_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace tamberlo
