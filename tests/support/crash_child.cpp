#include "tests/support/crash_child.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <stdexcept>
#include <vector>

extern char** environ;

namespace tamberlo::testing {
namespace {

struct StartedChild {
  pid_t pid = -1;
  int readFd = -1;
};

StartedChild startChild(const CrashChildRun& run, const std::filesystem::path& folder, int round) {
  int fds[2];
  if (::pipe(fds) != 0) throw std::runtime_error("pipe");
  ::fcntl(fds[0], F_SETFD, FD_CLOEXEC);
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) env.emplace_back(*e);
  env.push_back(std::string(run.variable) + "=" + folder.string() + "|" + std::to_string(round) + "|" +
                std::to_string(fds[1]));
  std::vector<char*> envp;
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::string exe = "/proc/self/exe";
  std::string filter = std::string("--gtest_filter=") + run.filter;
  char* argv[] = {exe.data(), filter.data(), nullptr};
  StartedChild child;
  const int spawned = ::posix_spawn(&child.pid, exe.c_str(), nullptr, nullptr, argv, envp.data());
  ::close(fds[1]);
  if (spawned != 0) throw std::runtime_error("posix_spawn");
  child.readFd = fds[0];
  return child;
}

// Takes whole lines from the pipe as acknowledgements.
class AckReader {
 public:
  AckReader(int fd, int pollMs) : fd_(fd), pollMs_(pollMs) {}

  bool readUntil(size_t wanted, std::set<std::string>& acked) {
    size_t got = 0;
    while (got < wanted) {
      pollfd p{fd_, POLLIN, 0};
      if (::poll(&p, 1, pollMs_) <= 0) return false;
      char buffer[4096];
      const ssize_t n = ::read(fd_, buffer, sizeof buffer);
      if (n <= 0) return false;
      got += take(std::string_view(buffer, static_cast<size_t>(n)), acked);
    }
    return true;
  }
  void drain(std::set<std::string>& acked) {
    char buffer[4096];
    ssize_t n;
    while ((n = ::read(fd_, buffer, sizeof buffer)) > 0) take(std::string_view(buffer, static_cast<size_t>(n)), acked);
  }

 private:
  size_t take(std::string_view bytes, std::set<std::string>& acked) {
    size_t lines = 0;
    for (char c : bytes) {
      if (c != '\n') {
        partial_ += c;
        continue;
      }
      acked.insert(partial_);
      partial_.clear();
      ++lines;
    }
    return lines;
  }
  int fd_;
  int pollMs_;
  std::string partial_;
};

}  // namespace

std::optional<CrashChildSetting> crashChildSetting(const char* variable) {
  const char* setting = std::getenv(variable);
  if (setting == nullptr) return std::nullopt;
  std::string text(setting);
  std::replace(text.begin(), text.end(), '|', ' ');
  std::istringstream in(text);
  CrashChildSetting parsed;
  in >> parsed.folder >> parsed.round >> parsed.fd;
  return parsed;
}

void acknowledgeToParent(int fd, std::string_view line) {
  const std::string text = std::string(line) + "\n";
  if (::write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size())) std::abort();
}

void killCrashChildAfter(const CrashChildRun& run, const std::filesystem::path& folder, int round, size_t wanted,
                         std::set<std::string>& acked) {
  StartedChild child = startChild(run, folder, round);
  AckReader reader(child.readFd, run.pollMs);
  const bool running = reader.readUntil(wanted, acked);
  ::kill(child.pid, SIGKILL);
  int status = 0;
  ::waitpid(child.pid, &status, 0);
  reader.drain(acked);
  ::close(child.readFd);
  ASSERT_TRUE(running) << "round " << round << ": the child stopped by itself";
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "round " << round;
}

}  // namespace tamberlo::testing
