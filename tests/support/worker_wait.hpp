#pragma once
// Waiting in tests for work that runs on worker threads as well as on the
// loop's virtual time.
#include <chrono>
#include <functional>
#include <thread>

#include "platform/async/future.hpp"
#include "platform/async/manual_scheduler.hpp"

namespace tamberlo::testing {

// Moves virtual time on in 20 ms steps, giving workers real time between
// steps, until `done` answers true. The limit is real time: a sanitized
// build's workers are many times slower. Answers whether it came true.
inline bool advanceUntil(ManualScheduler& loop, const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  while (!done() && std::chrono::steady_clock::now() < deadline) {
    loop.advance(std::chrono::milliseconds(20));
    if (!done()) std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  return done();
}

template <class T>
bool advanceUntilDone(ManualScheduler& loop, const Future<T>& future) {
  return advanceUntil(loop, [&] { return future.isDone(); });
}

}  // namespace tamberlo::testing
