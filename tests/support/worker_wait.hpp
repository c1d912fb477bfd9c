#pragma once
// Waiting in tests for work that runs on worker threads as well as on the
// loop's virtual time.
#include <chrono>
#include <functional>
#include <thread>

#include "platform/async/background_work.hpp"
#include "platform/async/future.hpp"
#include "platform/async/manual_scheduler.hpp"

namespace tamberlo::testing {

// Repeats `turn` until `done` answers true, giving workers and sockets real
// time between turns. The bound is real time and only a guard: a sanitized
// build on a busy machine is many times slower. Answers whether it came true.
inline bool turnUntil(const std::function<void()>& turn, const std::function<bool()>& done,
                      std::chrono::seconds guard = std::chrono::seconds(120)) {
  const auto deadline = std::chrono::steady_clock::now() + guard;
  while (!done() && std::chrono::steady_clock::now() < deadline) {
    turn();
    if (!done()) std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  return done();
}

// Moves virtual time on in 20 ms steps until `done` answers true.
inline bool advanceUntil(ManualScheduler& loop, const std::function<bool()>& done) {
  return turnUntil([&loop] { loop.advance(std::chrono::milliseconds(20)); }, done);
}

// Moves virtual time on by `step`, at most `steps` times, until `done`
// answers true, waiting between steps for the work the loop handed to
// workers: virtual time never runs ahead of a worker, whatever the load, and
// the bound stays one of virtual time. Answers whether it came true.
inline bool advanceWithWorkers(ManualScheduler& loop, std::chrono::milliseconds step, int steps,
                               const std::function<bool()>& done) {
  for (int i = 0; i < steps && !done(); ++i) {
    loop.advance(step);
    if (!done()) waitForBackgroundWork(&loop);
  }
  return done();
}

template <class T>
bool advanceUntilDone(ManualScheduler& loop, const Future<T>& future) {
  return advanceUntil(loop, [&] { return future.isDone(); });
}

}  // namespace tamberlo::testing
