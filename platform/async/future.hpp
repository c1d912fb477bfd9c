#pragma once

#include <atomic>
#include <chrono>
#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "platform/async/scheduler.hpp"
#include "platform/async/stranded_frames.hpp"

namespace tamberlo {

// A call that took longer than its time limit.
class TimeoutError : public std::runtime_error {
 public:
  explicit TimeoutError(const std::string& label, std::optional<std::chrono::milliseconds> limit = std::nullopt)
      : std::runtime_error("TimeoutException after " + label), label_(label), limit_(limit) {}
  const std::string& label() const { return label_; }
  // The time limit that struck, when there was one (messages show it).
  const std::optional<std::chrono::milliseconds>& limit() const { return limit_; }

 private:
  std::string label_;
  std::optional<std::chrono::milliseconds> limit_;
};

// A future's promise went away without an answer.
class BrokenPromise : public std::logic_error {
 public:
  BrokenPromise() : std::logic_error("broken promise") {}
};

template <class T>
class Future;
template <class T>
class Promise;

namespace detail {

template <class T>
using Stored = std::conditional_t<std::is_void_v<T>, std::monostate, T>;

// Shared state of one future. Completed once; waiters run in the order they
// were added, on the thread that completes (always the loop thread).
template <class T>
struct FutureState : std::enable_shared_from_this<FutureState<T>> {
  std::optional<Stored<T>> value;
  std::exception_ptr error;
  std::vector<std::function<void()>> waiters;
  // Coroutines suspended here; each also has a waiter that resumes it.
  std::vector<std::coroutine_handle<>> suspended;
  // Copies of the promise still alive; copies may die on a worker thread.
  std::atomic<int> promises = 0;

  bool done() const { return value.has_value() || error != nullptr; }
  // No promise is left to answer, so this can never finish.
  bool unanswerable() const { return promises == 0 && !done(); }

  void complete() {
    // Waiters hold the state weakly; keep it while they run, whoever drops
    // the promise meanwhile.
    const auto keep = this->shared_from_this();
    suspended.clear();
    auto pending = std::move(waiters);
    waiters.clear();
    for (auto& w : pending) w();
  }
  // The last promise went without an answer, so nothing can finish this any
  // more: the coroutines suspended on it would hold each other forever, so
  // they are freed (their locals destroyed, no line of them run), and so is
  // every chain that waited.
  void abandon() {
    if (done()) return;
    const auto keep = this->shared_from_this();
    auto frames = std::move(suspended);
    suspended.clear();
    auto dropped = std::move(waiters);
    waiters.clear();
    dropped.clear();
    for (auto frame : frames) frame.destroy();
  }
  bool setValue(Stored<T> v) {
    if (done()) return false;
    value.emplace(std::move(v));
    complete();
    return true;
  }
  bool setError(std::exception_ptr e) {
    if (done()) return false;
    error = std::move(e);
    complete();
    return true;
  }
  void onDone(std::function<void()> w) {
    if (done()) {
      w();
    } else if (!unanswerable()) {
      waiters.push_back(std::move(w));
    }
    // Else nothing can run it: dropped at once, as abandon() drops those
    // already waiting, lest what it holds keep the holder of this future.
  }
};

// What f returns when given a future's value (nothing for Future<void>).
template <class T, class F>
struct ThenResult {
  using type = std::invoke_result_t<F, const T&>;
};
template <class F>
struct ThenResult<void, F> {
  using type = std::invoke_result_t<F>;
};

template <class T>
struct IsFuture : std::false_type {
  using Inner = T;
};
template <class T>
struct IsFuture<Future<T>> : std::true_type {
  using Inner = T;
};

}  // namespace detail

template <class T>
class Promise {
 public:
  Promise() : state_(std::make_shared<detail::FutureState<T>>()) { state_->promises = 1; }
  Promise(const Promise& other) : state_(other.state_) { ++state_->promises; }
  Promise(Promise&& other) noexcept : state_(std::move(other.state_)) {}
  Promise& operator=(Promise other) noexcept {
    std::swap(state_, other.state_);
    return *this;
  }
  ~Promise() {
    if (state_ && --state_->promises == 0) state_->abandon();
  }

  Future<T> future() const { return Future<T>(state_); }

  // clang-format 14 and 16 lay out requires-clauses apart; kept as written so
  // that either leaves the file as it is.
  // clang-format off
  template <class U = T>
    requires(!std::is_void_v<U>)
  bool setValue(U value) const {
    return state_->setValue(std::move(value));
  }
  template <class U = T>
    requires std::is_void_v<U>
  bool setValue() const {
    return state_->setValue(std::monostate{});
  }
  // clang-format on
  bool setException(std::exception_ptr e) const { return state_->setError(std::move(e)); }
  template <class E>
  bool setError(E e) const {
    return setException(std::make_exception_ptr(std::move(e)));
  }
  bool isDone() const { return state_->done(); }

 private:
  std::shared_ptr<detail::FutureState<T>> state_;
};

// The one async type: shared, so many waiters may then() or co_await it.
template <class T>
class Future {
 public:
  using ValueType = T;

  Future() : state_(std::make_shared<detail::FutureState<T>>()) {}
  explicit Future(std::shared_ptr<detail::FutureState<T>> state) : state_(std::move(state)) {}

  // Kept as written, as in Promise.
  // clang-format off
  template <class U = T>
    requires(!std::is_void_v<U>)
  static Future value(U v) {
    Promise<T> p;
    p.setValue(std::move(v));
    return p.future();
  }
  template <class U = T>
    requires std::is_void_v<U>
  static Future done() {
    Promise<T> p;
    p.setValue();
    return p.future();
  }
  // clang-format on
  static Future error(std::exception_ptr e) {
    Promise<T> p;
    p.setException(std::move(e));
    return p.future();
  }
  template <class E>
  static Future failed(E e) {
    return error(std::make_exception_ptr(std::move(e)));
  }

  bool isDone() const { return state_->done(); }
  bool hasError() const { return state_->error != nullptr; }
  std::exception_ptr exception() const { return state_->error; }

  // The result of a finished future; rethrows its error.
  decltype(auto) get() const {
    if (state_->error) std::rethrow_exception(state_->error);
    if (!state_->value) throw std::logic_error("future is not done");
    if constexpr (std::is_void_v<T>) {
      return;
    } else {
      return static_cast<const T&>(*state_->value);
    }
  }

  // Calls back once finished, with the future itself.
  void onComplete(std::function<void(const Future<T>&)> callback) const {
    state_->onDone([self = weakSelf(), callback = std::move(callback)] { callback(self.lock()); });
  }

  // Runs f on the value; f may return a plain value or another future. An
  // exception thrown by f fails the returned future.
  template <class F>
  auto then(F f) const {
    using Result = typename detail::ThenResult<T, F>::type;
    using Inner = typename detail::IsFuture<Result>::Inner;
    Promise<Inner> out;
    state_->onDone([weak = weakSelf(), out, f = std::move(f)]() mutable {
      const Future self = weak.lock();
      if (self.hasError()) {
        out.setException(self.exception());
        return;
      }
      try {
        if constexpr (detail::IsFuture<Result>::value) {
          Result next = callWith(f, self);
          next.forwardTo(out);
        } else if constexpr (std::is_void_v<Result>) {
          callWith(f, self);
          out.setValue();
        } else {
          out.setValue(callWith(f, self));
        }
      } catch (...) {
        out.setException(std::current_exception());
      }
    });
    return out.future();
  }

  // Runs f with the error when this future fails; f returns a replacement
  // value (or rethrows). A value passes through untouched.
  template <class F>
  Future<T> onError(F f) const {
    Promise<T> out;
    state_->onDone([weak = weakSelf(), out, f = std::move(f)]() mutable {
      const Future self = weak.lock();
      if (!self.hasError()) {
        self.forwardTo(out);
        return;
      }
      try {
        if constexpr (std::is_void_v<T>) {
          f(self.exception());
          out.setValue();
        } else {
          out.setValue(f(self.exception()));
        }
      } catch (...) {
        out.setException(std::current_exception());
      }
    });
    return out.future();
  }

  void forwardTo(const Promise<T>& target) const {
    state_->onDone([weak = weakSelf(), target] {
      const Future self = weak.lock();
      if (self.hasError()) {
        target.setException(self.exception());
      } else if constexpr (std::is_void_v<T>) {
        target.setValue();
      } else {
        target.setValue(*self.state_->value);
      }
    });
  }

  // co_await support.
  bool await_ready() const noexcept { return isDone(); }
  void await_suspend(std::coroutine_handle<> h) const {
    if (state_->unanswerable()) {
      // Nothing can resume it: freed once control has left it.
      strandFrame(h);
      return;
    }
    state_->suspended.push_back(h);
    state_->onDone([h] {
      h.resume();
      // Control has left the frames stranded while it ran.
      freeStrandedFrames();
    });
  }
  decltype(auto) await_resume() const {
    if constexpr (std::is_void_v<T>) {
      get();
    } else {
      return T(get());
    }
  }

  struct promise_type;

 private:
  template <class F>
  static decltype(auto) callWith(F& f, const Future& self) {
    if constexpr (std::is_void_v<T>) {
      return f();
    } else {
      return f(static_cast<const T&>(*self.state_->value));
    }
  }

  // Waiters live in the state they wait on, so they hold it weakly: a future
  // that never finishes is then freed with its waiters instead of keeping
  // itself alive. Waiters run only from the state's own completion, while
  // the completer holds it.
  struct WeakSelf {
    std::weak_ptr<detail::FutureState<T>> state;
    Future lock() const { return Future(state.lock()); }
  };
  WeakSelf weakSelf() const { return WeakSelf{state_}; }

  std::shared_ptr<detail::FutureState<T>> state_;
};

namespace detail {

template <class T>
struct CoroutinePromiseBase {
  Promise<T> promise;
  Future<T> get_return_object() { return promise.future(); }
  std::suspend_never initial_suspend() noexcept { return {}; }
  std::suspend_never final_suspend() noexcept { return {}; }
  void unhandled_exception() { promise.setException(std::current_exception()); }
};

}  // namespace detail

// A function returning Future<T> may be a coroutine: it starts at once and
// its result or exception completes the future.
template <class T>
struct Future<T>::promise_type : detail::CoroutinePromiseBase<T> {
  template <class U>
  void return_value(U&& v) {
    this->promise.setValue(T(std::forward<U>(v)));
  }
};

template <>
struct Future<void>::promise_type : detail::CoroutinePromiseBase<void> {
  void return_void() { this->promise.setValue(); }
};

// Fails with TimeoutError when `future` has not finished after `limit`; a late
// result of the abandoned attempt is ignored.
template <class T>
Future<T> withTimeout(Scheduler& scheduler, Future<T> future, std::chrono::milliseconds limit, std::string label) {
  Promise<T> out;
  TimerHandle timer = scheduler.after(limit, [out, label, limit] { out.setError(TimeoutError(label, limit)); });
  future.onComplete([out, timer](const Future<T>& f) mutable {
    timer.cancel();
    if (out.isDone()) return;
    f.forwardTo(out);
  });
  return out.future();
}

// A future that finishes after `delay` on the scheduler.
inline Future<void> delayFor(Scheduler& scheduler, std::chrono::milliseconds delay) {
  Promise<void> p;
  scheduler.after(delay, [p] { p.setValue(); });
  return p.future();
}

// A future that finishes once the loop has run what is posted before it.
// Only the posted task holds the promise, so an awaiting frame is freed
// with it should the scheduler drop it unrun.
inline Future<void> nextLoopTurn(Scheduler& scheduler) {
  Promise<void> turn;
  scheduler.post([turn] { turn.setValue(); });
  return turn.future();
}

// Runs a task on a worker thread; its result comes back through post().
template <class F>
auto runInBackground(Scheduler& scheduler, F task) -> Future<std::invoke_result_t<F>>;

}  // namespace tamberlo

#include "platform/async/background.hpp"
