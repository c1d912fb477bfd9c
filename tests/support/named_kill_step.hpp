#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "platform/async/manual_scheduler.hpp"

// A kill test whose child kills itself at a step the parent names. The
// parent runs one test case of its own binary as the child, with a folder
// and the step in one environment variable; the child numbers the points it
// passes and raises SIGKILL on itself at the named one, so the parent knows
// exactly where the kill landed.
namespace tamberlo::testing {

struct NamedKillStep {
  std::string folder;
  int step = 0;

  // Kills this process when `reached` is the named step.
  void pass(int reached) const;
};

// The child's setting; none when this process is not a child.
std::optional<NamedKillStep> namedKillStep(const char* variable);

// The points after an operation has answered, numbered from 0 (the answer
// itself, which the child passes in the answer's callback) to
// kStepsAfterAnswer - 1: the loop run until idle, half a second on, five
// seconds on with the workers given real time, and a minute on.
inline constexpr int kStepsAfterAnswer = 5;
void passStepsAfterAnswer(ManualScheduler& loop, const NamedKillStep& step);

struct NamedKillChild {
  const char* variable;  // the environment variable the child reads
  const char* filter;    // the gtest filter that runs the child's case
};

// Runs the child over `folder` until it kills itself at `step`; fails the
// test when it ends any other way.
void runChildKilledAt(const NamedKillChild& child, const std::filesystem::path& folder, int step);

}  // namespace tamberlo::testing
