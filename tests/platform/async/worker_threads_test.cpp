#include "platform/async/worker_threads.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <latch>
#include <memory>
#include <thread>

namespace tamberlo {
namespace {

using namespace std::chrono_literals;

// Waits for `done` on the test's thread, a little at a time.
bool eventually(const std::function<bool()>& done) {
  for (int i = 0; i < 2000 && !done(); ++i) std::this_thread::sleep_for(5ms);
  return done();
}

// Each work waits until every one of them has started: with a fixed number
// of threads this never ends. Twice, so the second burst also meets
// threads kept from the first.
TEST(WorkerThreadsTest, WorkNeverWaitsBehindOtherWork) {
  constexpr int kWorks = 64;
  for (int burst = 0; burst < 2; ++burst) {
    auto started = std::make_shared<std::latch>(kWorks);
    auto finished = std::make_shared<std::atomic<int>>(0);
    for (int i = 0; i < kWorks; ++i) {
      runOnWorker([started, finished] {
        started->arrive_and_wait();
        ++*finished;
      });
    }
    ASSERT_TRUE(eventually([&] { return *finished == kWorks; })) << "burst " << burst;
  }
}

TEST(WorkerThreadsTest, WhatAWorkHoldsIsFreedWhenItIsDone) {
  auto held = std::make_shared<int>(1);
  std::weak_ptr<int> watch = held;
  runOnWorker([held = std::move(held)] {});
  EXPECT_TRUE(eventually([&] { return watch.expired(); }));
}

}  // namespace
}  // namespace tamberlo
