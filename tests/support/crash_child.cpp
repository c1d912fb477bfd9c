/*
 * Runs the test binary a second time as a child that can kill itself at a chosen step, and checks
 * how it ended. The parent passes the setting in an environment variable and the child reports
 * over an inherited pipe, a line for each step. The parent reads until the pipe closes, reaps the
 * child, and then compares the exit status and the steps with what was asked.
 */
#include "tests/support/crash_child.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <sstream>
#include <stdexcept>

extern char** environ;

namespace tamberlo::testing {
namespace {

// The child's setting, one field a line: folder, round, fd, step number, step name.
std::string settingText(const std::filesystem::path& folder, int round, int fd, const CrashStep& at) {
  // fromEnvironment reads the fields back in this order, so the folder must hold no newline. Round
  // 2, fd 5 and step 3 without a name give the folder, then 2, 5, 3 and an empty last field.
  return folder.string() + "\n" + std::to_string(round) + "\n" + std::to_string(fd) + "\n" + std::to_string(at.number) +
         "\n" + at.name;
}

struct StartedChild {
  pid_t pid = -1;
  int readFd = -1;
};

StartedChild startChild(const CrashChildRun& run, const std::filesystem::path& folder, int round, const CrashStep& at) {
  int fds[2];
  if (::pipe(fds) != 0) throw std::runtime_error("pipe");
  ::fcntl(fds[0], F_SETFD, FD_CLOEXEC);
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) env.emplace_back(*e);
  env.push_back(std::string(run.variable) + "=" + settingText(folder, round, fds[1], at));
  // The pointers are taken once env is complete, since a later push_back could move the strings
  // they point into.
  std::vector<char*> envp;
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::string exe = "/proc/self/exe";
  std::string filter = std::string("--gtest_filter=") + run.filter;
  char* argv[] = {exe.data(), filter.data(), nullptr};
  StartedChild child;
  // No file actions are given, so the child inherits the write end under the number its setting
  // names. The parent then closes its own copy, or readSteps would never see the pipe end.
  const int spawned = ::posix_spawn(&child.pid, exe.c_str(), nullptr, nullptr, argv, envp.data());
  ::close(fds[1]);
  if (spawned != 0) throw std::runtime_error("posix_spawn");
  child.readFd = fds[0];
  return child;
}

// Reads the child's step lines until the pipe closes; false when the guard
// ran out first.
bool readSteps(int fd, int guardSeconds, std::vector<std::string>& steps) {
  std::string partial;
  for (;;) {
    pollfd p{fd, POLLIN, 0};
    // The guard starts anew at each wait, so it bounds the silence between reads and not the whole
    // run.
    const int ready = ::poll(&p, 1, guardSeconds * 1000);
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return false;
    char buffer[4096];
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return n == 0;
    // A line may be split over two reads: "s:1" followed by "2" and a newline is joined in partial
    // as the step "s:12".
    for (char c : std::string_view(buffer, static_cast<size_t>(n))) {
      if (c != '\n') {
        partial += c;
        continue;
      }
      steps.push_back(partial);
      partial.clear();
    }
  }
}

}  // namespace

std::unique_ptr<CrashChild> CrashChild::fromEnvironment(const char* variable) {
  const char* setting = std::getenv(variable);
  if (setting == nullptr) return nullptr;
  std::istringstream in(setting);
  std::string folder, round, fd, number, name;
  std::getline(in, folder);
  std::getline(in, round);
  std::getline(in, fd);
  std::getline(in, number);
  std::getline(in, name);
  return std::unique_ptr<CrashChild>(
      new CrashChild(folder, std::stoi(round), std::stoi(fd), {.number = std::stoul(number), .name = name}));
}

CrashChild::CrashChild(std::filesystem::path folder, int round, int fd, CrashStep at)
    : folder_(std::move(folder)), round_(round), fd_(fd), at_(std::move(at)) {}

void CrashChild::step(std::string_view name) {
  std::lock_guard lock(mutex_);
  const std::string line = std::string(name) + "\n";
  if (::write(fd_, line.data(), line.size()) != static_cast<ssize_t>(line.size())) std::abort();
  // The line is already written, so the parent also sees steps that do not count. For the second
  // "#write", the run "#write", "s:1", "#write" counts 1, skips "s:1" and dies at the third line.
  if (!at_.name.empty() && name != at_.name) return;
  if (++counted_ < at_.number) return;
  // Held locked: no other thread passes a step after this one.
  ::kill(::getpid(), SIGKILL);
  for (;;) ::pause();
}

bool CrashChildEnd::passed(std::string_view name) const {
  return std::find(steps.begin(), steps.end(), name) != steps.end();
}

CrashChildEnd runCrashChild(const CrashChildRun& run, const std::filesystem::path& folder, int round,
                            const CrashStep& at) {
  const StartedChild child = startChild(run, folder, round, at);
  CrashChildEnd end;
  const bool closed = readSteps(child.readFd, run.guardSeconds, end.steps);
  // Without this the waitpid below would block on a child that hangs.
  if (!closed) ::kill(child.pid, SIGKILL);
  int status = 0;
  ::waitpid(child.pid, &status, 0);
  ::close(child.readFd);
  end.killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
  const std::string where = "round " + std::to_string(round) + ", step " + std::to_string(at.number) + " " + at.name;
  // A failed ASSERT returns from the enclosing void function, so the checks sit in a lambda and
  // end is still returned. The closed check comes first because a child killed by the guard also
  // has killed set.
  [&] {
    ASSERT_TRUE(closed) << where << ": no step for " << run.guardSeconds << " s";
    ASSERT_TRUE(end.killed || (WIFEXITED(status) && WEXITSTATUS(status) == 0))
        << where << ": the child failed (status " << status << ")";
    // A test that finished before reaching the step is a valid end, which lets a caller walking
    // the steps by number know where to stop.
    if (!end.killed) return;
    const auto named = std::count_if(end.steps.begin(), end.steps.end(),
                                     [&](const std::string& step) { return at.name.empty() || step == at.name; });
    ASSERT_EQ(static_cast<size_t>(named), at.number) << where << ": killed elsewhere than at the named step";
  }();
  return end;
}

}  // namespace tamberlo::testing
