#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "platform/async/future.hpp"

namespace tamberlo {

// Runs asynchronous operations one after another. An operation starts at
// once, in the caller's turn, when nothing is queued; otherwise when the one
// queued before it has finished, whether that one succeeded or failed. Each
// caller gets its own operation's result; a failure never reaches the next.
class SerialChain {
 public:
  template <class T>
  Future<T> run(std::function<Future<T>()> operation) {
    Promise<T> out;
    enqueue([operation = std::move(operation), out]() -> Future<void> {
      Future<T> result = startCatching(operation);
      result.forwardTo(out);
      Promise<void> settled;
      result.onComplete([settled](const Future<T>&) { settled.setValue(); });
      return settled.future();
    });
    return out.future();
  }

 private:
  template <class T>
  static Future<T> startCatching(const std::function<Future<T>()>& operation) {
    try {
      return operation();
    } catch (...) {
      return Future<T>::error(std::current_exception());
    }
  }

  // `start` begins the operation and returns a future that settles, never
  // fails, when the operation has finished.
  void enqueue(std::function<Future<void>()> start);

  std::optional<Future<void>> tail_;
  uint64_t tailId_ = 0;
  uint64_t nextId_ = 0;
};

}  // namespace tamberlo
