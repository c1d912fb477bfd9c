#pragma once
// Turning a benchmark's loop while worker threads do their part.
#include <algorithm>
#include <chrono>
#include <functional>
#include <thread>

namespace tamberlo::bench {

// Turns the loop until `done` holds, letting the worker threads run; virtual
// time keeps pace with real time, so time-outs strike as they would. False
// when `limit` of real time passed first. `Loop` is the program loop on
// virtual time: a ManualScheduler, or the timed one wrapping it.
template <class Loop>
bool turnPacedUntil(Loop& loop, const std::function<bool()>& done, std::chrono::seconds limit) {
  const auto start = std::chrono::steady_clock::now();
  const auto virtualNow = loop.now();
  while (!done()) {
    const auto real = std::chrono::steady_clock::now() - start;
    if (real > limit) return false;
    const auto due = virtualNow + std::chrono::duration_cast<std::chrono::milliseconds>(real) - loop.now();
    loop.advance(std::max(due, std::chrono::milliseconds(0)));
    loop.runUntilIdle();
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  return true;
}

}  // namespace tamberlo::bench
