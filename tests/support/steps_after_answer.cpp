/*
 * Takes a child process through fixed points in virtual time after an operation's answer, and lets
 * the parent have it killed at a chosen one. The child passes kAnsweredStep itself before
 * passStepsAfterAnswer() adds the other four.
 */
#include "tests/support/steps_after_answer.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace tamberlo::testing {
namespace {

// Virtual time moved in 20 ms steps, the workers given real time between.
void advanceGivingWorkersTime(ManualScheduler& loop, std::chrono::milliseconds span) {
  // Five seconds make 250 rounds and at least 50 ms of real time; sixty make 3000 rounds and at
  // least 600 ms.
  for (auto moved = std::chrono::milliseconds(0); moved < span; moved += std::chrono::milliseconds(20)) {
    loop.advance(std::chrono::milliseconds(20));
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
}

}  // namespace

void passStepsAfterAnswer(ManualScheduler& loop, CrashChild& child) {
  loop.runUntilIdle();
  child.step("idle");
  loop.advance(std::chrono::milliseconds(500));
  child.step("0.5 s");
  advanceGivingWorkersTime(loop, std::chrono::seconds(5));
  child.step("5 s");
  advanceGivingWorkersTime(loop, std::chrono::seconds(60));
  child.step("60 s");
}

void runChildKilledAfterAnswer(const CrashChildRun& run, const std::filesystem::path& folder, int step) {
  // Steps count from 0 and `number` from 1: step 0, the answer, becomes 1, and step 4 becomes 5.
  const CrashChildEnd end = runCrashChild(run, folder, step, {.number = size_t(step) + 1});
  ASSERT_TRUE(end.killed) << "the child ended without reaching step " << step;
  ASSERT_TRUE(end.passed(kAnsweredStep)) << "the child was killed before its answer";
}

}  // namespace tamberlo::testing
