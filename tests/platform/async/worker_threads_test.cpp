#include "platform/async/worker_threads.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <latch>
#include <memory>

#include "platform/async/manual_scheduler.hpp"
#include "tests/support/worker_wait.hpp"

namespace tamberlo {
namespace {

using testing::advanceUntil;

// Each work waits until every one of them has started: with a fixed number
// of threads this never ends. Twice, so the second burst also meets
// threads kept from the first.
TEST(WorkerThreadsTest, WorkNeverWaitsBehindOtherWork) {
  constexpr int kWorks = 64;
  ManualScheduler loop;
  for (int burst = 0; burst < 2; ++burst) {
    auto started = std::make_shared<std::latch>(kWorks);
    auto finished = std::make_shared<std::atomic<int>>(0);
    for (int i = 0; i < kWorks; ++i) {
      runOnWorker([started, finished] {
        started->arrive_and_wait();
        ++*finished;
      });
    }
    ASSERT_TRUE(advanceUntil(loop, [&] { return *finished == kWorks; })) << "burst " << burst;
  }
}

TEST(WorkerThreadsTest, WhatAWorkHoldsIsFreedWhenItIsDone) {
  ManualScheduler loop;
  auto held = std::make_shared<int>(1);
  std::weak_ptr<int> watch = held;
  runOnWorker([held = std::move(held)] {});
  EXPECT_TRUE(advanceUntil(loop, [&] { return watch.expired(); }));
}

}  // namespace
}  // namespace tamberlo
