#pragma once

#include <filesystem>
#include <limits>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

// A kill test runs a child process of its own binary and has it die at a
// step the parent names. The child marks each step it passes (a write
// stored, a sale answered) with CrashChild::step(); at the named one it
// tells the parent and raises SIGKILL on itself. Each step is reached
// exactly once whatever the machine's load, so the parent can walk every
// step of a child by number.
//
//   // the child, a test of its own that runs only with the variable set:
//   auto child = testing::CrashChild::fromEnvironment(kVariable);
//   if (!child) GTEST_SKIP();
//   ... child->step("#write"); ... child->step("s:" + id); ...
//
//   // the parent:
//   const testing::CrashChildRun run{kVariable, "Suite.ChildTest"};
//   const testing::CrashChildEnd end = testing::runCrashChild(run, folder, round, {.number = 3});
namespace tamberlo::testing {

// The step the child dies at: the `number`th step it passes (counting from
// 1), or, with a name, the `number`th step of that name.
struct CrashStep {
  size_t number = 1;
  std::string name;

  // No step: the child runs its test to the end.
  static CrashStep none() { return {.number = std::numeric_limits<size_t>::max()}; }
};

// The child's side.
class CrashChild {
 public:
  // The child's setting when this process runs as the child; none otherwise.
  static std::unique_ptr<CrashChild> fromEnvironment(const char* variable);

  const std::filesystem::path& folder() const { return folder_; }
  int round() const { return round_; }

  // Marks a step passed and tells the parent its name; at the named step
  // the process dies here. Safe to call from any thread.
  void step(std::string_view name);

 private:
  CrashChild(std::filesystem::path folder, int round, int fd, CrashStep at);

  std::filesystem::path folder_;
  int round_;
  int fd_;
  CrashStep at_;
  std::mutex mutex_;
  size_t counted_ = 0;
};

struct CrashChildRun {
  const char* variable;    // the environment variable the child reads
  const char* filter;      // the gtest filter that runs the child's test
  int guardSeconds = 120;  // a bound on the wait for the next step, as a guard only
};

// How a child's run ended: the steps it passed, in order, the last one the
// named step when it was killed there; not killed when its test ended first.
struct CrashChildEnd {
  std::vector<std::string> steps;
  bool killed = false;

  bool passed(std::string_view name) const;
};

// Runs the child with `folder` and `round` until it dies at `at` or its test
// ends. Fails the test when the child failed, hung past the guard or died
// any other way.
CrashChildEnd runCrashChild(const CrashChildRun& run, const std::filesystem::path& folder, int round,
                            const CrashStep& at);

}  // namespace tamberlo::testing
