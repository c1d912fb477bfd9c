#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "platform/async/future.hpp"

namespace tamberlo {

// One run at a time: while a run is in progress every caller shares it; the
// finished run is forgotten (only if it is still the one held) before its
// callers hear the answer, so the next call starts afresh.
template <class T>
class SingleFlight {
 public:
  Future<T> run(const std::function<Future<T>()>& start) {
    if (state_->pending) return *state_->pending;
    const uint64_t id = ++state_->lastId;
    Promise<T> promise;
    state_->pending = promise.future();
    startCatching(start).onComplete([state = state_, id, promise](const Future<T>& done) {
      if (state->lastId == id) state->pending.reset();
      done.forwardTo(promise);
    });
    return promise.future();
  }

  bool running() const { return state_->pending.has_value(); }

 private:
  struct State {
    std::optional<Future<T>> pending;
    uint64_t lastId = 0;
  };

  static Future<T> startCatching(const std::function<Future<T>()>& start) {
    try {
      return start();
    } catch (...) {
      return Future<T>::error(std::current_exception());
    }
  }

  // Shared with the runs, so that a run finishing after its holder is gone
  // touches nothing freed.
  std::shared_ptr<State> state_ = std::make_shared<State>();
};

}  // namespace tamberlo
