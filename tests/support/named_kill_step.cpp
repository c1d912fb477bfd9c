/*
 * Holds both sides of the kill test. The parent copies its environment, adds the folder and step,
 * starts its own binary again with a filter for one case, and waits for it to die. The child reads
 * the setting back and moves virtual time along, calling pass at each point until the named one
 * ends it.
 */
#include "tests/support/named_kill_step.hpp"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

extern char** environ;

namespace tamberlo::testing {

namespace {

// Virtual time moved in 20 ms steps, the workers given real time between.
void advanceWithWorkers(ManualScheduler& loop, std::chrono::milliseconds span) {
  // The real pause in each step gives worker threads time to run: 5 virtual seconds are 250 steps,
  // so at least 50 ms of real time.
  for (auto moved = std::chrono::milliseconds(0); moved < span; moved += std::chrono::milliseconds(20)) {
    loop.advance(std::chrono::milliseconds(20));
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
}

}  // namespace

void NamedKillStep::pass(int reached) const {
  // SIGKILL cannot be caught, so no destructor or flush runs after this point.
  if (reached == step) ::raise(SIGKILL);
}

std::optional<NamedKillStep> namedKillStep(const char* variable) {
  const char* setting = std::getenv(variable);
  if (setting == nullptr) return std::nullopt;
  const std::string text(setting);
  // The last bar splits the text, so the folder may hold bars itself: /tmp/a|b|3 gives folder
  // /tmp/a|b and step 3.
  const size_t bar = text.rfind('|');
  if (bar == std::string::npos) return std::nullopt;
  return NamedKillStep{.folder = text.substr(0, bar), .step = std::atoi(text.c_str() + bar + 1)};
}

void passStepsAfterAnswer(ManualScheduler& loop, const NamedKillStep& step) {
  loop.runUntilIdle();
  step.pass(1);
  loop.advance(std::chrono::milliseconds(500));
  step.pass(2);
  advanceWithWorkers(loop, std::chrono::seconds(5));
  step.pass(3);
  advanceWithWorkers(loop, std::chrono::seconds(60));
  step.pass(4);
}

void runChildKilledAt(const NamedKillChild& child, const std::filesystem::path& folder, int step) {
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) env.emplace_back(*e);
  env.push_back(std::string(child.variable) + "=" + folder.string() + "|" + std::to_string(step));
  std::vector<char*> envp;
  // envp points into the strings of env, so env must not change from here until the spawn.
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::string exe = "/proc/self/exe";
  std::string filter = std::string("--gtest_filter=") + child.filter;
  char* argv[] = {exe.data(), filter.data(), nullptr};
  pid_t pid = -1;
  ASSERT_EQ(::posix_spawn(&pid, exe.c_str(), nullptr, nullptr, argv, envp.data()), 0);
  // A guard only: a child that hangs is killed and fails the test.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(3);
  int status = 0;
  // With WNOHANG the call returns 0 while the child runs, so the deadline can be checked between
  // polls.
  while (::waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      FAIL() << "the child hung before step " << step;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
      << "the child ended without reaching step " << step << " (status " << status << ")";
}

}  // namespace tamberlo::testing
