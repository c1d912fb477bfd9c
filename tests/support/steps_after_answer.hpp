#pragma once

#include "platform/async/manual_scheduler.hpp"
#include "tests/support/crash_child.hpp"

// The points a kill test stops a child at once an operation has answered,
// as crash steps: the answer itself (the child passes it in the answer's
// callback), the loop run until idle, half a second on, five seconds on with
// the workers given real time, and a minute on.
namespace tamberlo::testing {

inline constexpr int kStepsAfterAnswer = 5;
inline constexpr const char* kAnsweredStep = "answered";

// The steps after the answer, passed in order.
void passStepsAfterAnswer(ManualScheduler& loop, CrashChild& child);

// Runs the child over `folder` until it dies at step `step` (0: the answer)
// after the answer; fails the test when it ends any other way.
void runChildKilledAfterAnswer(const CrashChildRun& run, const std::filesystem::path& folder, int step);

}  // namespace tamberlo::testing
