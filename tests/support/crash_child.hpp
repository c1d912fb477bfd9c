#pragma once

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <string_view>

// A test that kills a child process of its own binary at random points and
// checks what a restart finds. The child reads its setting from one
// environment variable and acknowledges each finished step as a line down a
// pipe; the parent kills it after some lines.
namespace tamberlo::testing {

struct CrashChildSetting {
  std::string folder;
  int round = 0;
  int fd = -1;
};

// The child's setting; none when this process is not a child.
std::optional<CrashChildSetting> crashChildSetting(const char* variable);

// Writes one acknowledgement line; aborts when the pipe takes less.
void acknowledgeToParent(int fd, std::string_view line);

struct CrashChildRun {
  const char* variable;  // the environment variable the child reads
  const char* filter;    // the gtest filter that runs the child's test
  int pollMs = 20000;    // how long the parent waits for the next line
};

// Starts the child, waits for `wanted` lines, kills it and adds every whole
// line it wrote (a line cut by the kill is no acknowledgement) to `acked`.
// Fails the test when the child stopped by itself or not by the kill.
void killCrashChildAfter(const CrashChildRun& run, const std::filesystem::path& folder, int round, size_t wanted,
                         std::set<std::string>& acked);

}  // namespace tamberlo::testing
