// Starts the smart-card service for the PC/SC tests when none answers, and
// stops only the one it started:
//   pcscd_fixture start <pid file>   pcscd_fixture stop <pid file>
#include <PCSC/winscard.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>

extern char** environ;

namespace {

bool serviceAnswers() {
  SCARDCONTEXT context = 0;
  if (SCardEstablishContext(SCARD_SCOPE_USER, nullptr, nullptr, &context) != SCARD_S_SUCCESS) return false;
  DWORD length = 0;
  const LONG listed = SCardListReaders(context, nullptr, nullptr, &length);
  SCardReleaseContext(context);
  // A service just started answers before its readers are up.
  return listed == SCARD_S_SUCCESS && length > 1;
}

// A pcscd that still runs: a zombie left to a parent that does not reap
// it has ended.
bool isPcscd(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string number, name, state;
  return stat >> number >> name >> state && name == "(pcscd)" && state != "Z";
}

// Polls the service while it comes up or goes down; not a test's wait.
template <class Done>
bool within(std::chrono::seconds limit, Done done) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return true;
}

int start(const std::string& pidFile) {
  std::remove(pidFile.c_str());
  if (serviceAnswers()) return 0;
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  const std::string log = pidFile + ".log";
  posix_spawn_file_actions_addopen(&files, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&files, STDOUT_FILENO, STDERR_FILENO);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
  char program[] = "pcscd";
  char foreground[] = "--foreground";
  char* argv[] = {program, foreground, nullptr};
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, program, &files, &attributes, argv, environ);
  posix_spawn_file_actions_destroy(&files);
  posix_spawnattr_destroy(&attributes);
  if (spawned != 0) {
    std::fprintf(stderr, "pcscd_fixture: cannot start pcscd (is the pcscd package installed?)\n");
    return 1;
  }
  std::ofstream(pidFile) << pid << '\n';
  if (within(std::chrono::seconds(20), serviceAnswers)) return 0;
  std::fprintf(stderr, "pcscd_fixture: pcscd %d did not answer with readers; see %s\n", pid, log.c_str());
  kill(pid, SIGTERM);
  std::remove(pidFile.c_str());
  return 1;
}

int stop(const std::string& pidFile) {
  pid_t pid = 0;
  if (!(std::ifstream(pidFile) >> pid) || pid <= 0) return 0;
  std::remove(pidFile.c_str());
  if (!isPcscd(pid)) return 0;
  kill(pid, SIGTERM);
  return within(std::chrono::seconds(20), [pid] { return !isPcscd(pid); }) ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: pcscd_fixture start|stop <pid file>\n");
    return 2;
  }
  const std::string command = argv[1];
  if (command == "start") return start(argv[2]);
  if (command == "stop") return stop(argv[2]);
  return 2;
}
