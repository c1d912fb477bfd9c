#pragma once

#include <cstdint>
#include <functional>
#include <memory>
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
    // Held until the operation's future settles: a coroutine lambda keeps
    // its captures in the lambda, which must outlive every suspension.
    auto held = std::make_shared<std::function<Future<T>()>>(std::move(operation));
    enqueue([held, out]() -> Future<void> {
      Future<T> result = startCatching(*held);
      result.forwardTo(out);
      Promise<void> settled;
      result.onComplete([settled, held](const Future<T>&) { settled.setValue(); });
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

  struct Queue {
    std::optional<Future<void>> tail;
    uint64_t tailId = 0;
    uint64_t nextId = 0;
  };
  // Held apart from the chain: an operation that finishes after its owner
  // and the chain are gone still settles, and finds no queue to empty.
  std::shared_ptr<Queue> queue_ = std::make_shared<Queue>();
};

}  // namespace tamberlo
