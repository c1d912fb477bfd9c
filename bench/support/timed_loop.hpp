#pragma once
// The loop of the program on virtual time, with every task it runs timed:
// the longest task is the longest stretch the till could not answer. Each
// task's thread CPU time is kept beside its wall time, so a long turn shows
// whether the loop did the work or was only kept off its core; the longest
// turn also keeps the task's name.
#include <cxxabi.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

#include "platform/async/background_work.hpp"
#include "platform/async/manual_scheduler.hpp"

namespace tamberlo::bench {

// One turn of the loop: its wall time, its thread's CPU time and the
// demangled type of the task (a lambda names the function it was made in).
struct LoopTurn {
  double wallMs = 0;
  double cpuMs = 0;
  std::string task;
};

inline double threadCpuMs() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// Every thread's CPU time: on a busy machine, what the work itself cost.
inline double processCpuMs() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

inline std::string demangled(const std::type_info& type) {
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
  return status == 0 && name ? std::string(name.get()) : std::string(type.name());
}

class TimedLoop : public Scheduler {
 public:
  TimedLoop() = default;
  ~TimedLoop() override { waitForBackgroundWork(this); }
  void post(std::function<void()> task) override { inner_.post(timed(std::move(task))); }
  void microtask(std::function<void()> task) override { inner_.microtask(timed(std::move(task))); }
  TimerHandle after(std::chrono::milliseconds delay, std::function<void()> task) override {
    return inner_.after(delay, timed(std::move(task)));
  }
  std::chrono::milliseconds now() const override { return inner_.now(); }
  DateTime wallNow() const override { return inner_.wallNow(); }

  void advance(std::chrono::milliseconds d) { inner_.advance(d); }
  void runUntilIdle() { inner_.runUntilIdle(); }
  bool runUntil(const std::function<bool()>& done, std::chrono::milliseconds patience = std::chrono::seconds(60)) {
    return inner_.runUntil(done, patience);
  }
  // Runs a task as one turn of the loop would, timed with the others.
  void measure(const std::function<void()>& task) {
    const double cpuStart = threadCpuMs();
    const auto start = std::chrono::steady_clock::now();
    task();
    const double cpu = threadCpuMs() - cpuStart;
    const std::chrono::duration<double, std::milli> spent = std::chrono::steady_clock::now() - start;
    const auto turn = [&] {
      return LoopTurn{.wallMs = spent.count(), .cpuMs = cpu, .task = demangled(task.target_type())};
    };
    if (spent.count() > longest_.wallMs) longest_ = turn();
    longestCpuMs_ = std::max(longestCpuMs_, cpu);
    if (spent.count() > longTurnMs_) longTurns_.push_back(turn());
    busyMs_ += spent.count();
    busyCpuMs_ += cpu;
  }
  double longestMs() const { return longest_.wallMs; }
  // The longest task since the last take.
  double takeLongestMs() { return takeLongestTurn().wallMs; }
  const LoopTurn& longestTurn() const { return longest_; }
  LoopTurn takeLongestTurn() { return std::exchange(longest_, {}); }
  // All the loop's time in tasks since the last call.
  double takeBusyMs() { return std::exchange(busyMs_, 0.0); }
  // Thread CPU time since the last call: the most any one task took, and
  // all tasks together (the longest turn keeps its own).
  double takeLongestCpuMs() { return std::exchange(longestCpuMs_, 0.0); }
  double takeBusyCpuMs() { return std::exchange(busyCpuMs_, 0.0); }
  // Every task longer than `ms` of wall time is kept, in order, until taken.
  void keepTurnsOver(double ms) { longTurnMs_ = ms; }
  std::vector<LoopTurn> takeLongTurns() { return std::exchange(longTurns_, {}); }

 private:
  std::function<void()> timed(std::function<void()> task) {
    return [this, task = std::move(task)] { measure(task); };
  }
  ManualScheduler inner_;
  double longestCpuMs_ = 0;
  double busyMs_ = 0;
  double busyCpuMs_ = 0;
  double longTurnMs_ = std::numeric_limits<double>::infinity();
  std::vector<LoopTurn> longTurns_;
  LoopTurn longest_;
};

// Prints the turns `keepTurnsOver` kept in `step`, with their tasks, for
// whoever works on them.
inline void printLongTurns(TimedLoop& loop, const std::string& step) {
  for (const LoopTurn& turn : loop.takeLongTurns()) {
    std::fprintf(stderr, "long turn in %s: %.1f ms wall, %.1f ms CPU: %s\n", step.c_str(), turn.wallMs, turn.cpuMs,
                 turn.task.c_str());
  }
}

}  // namespace tamberlo::bench
