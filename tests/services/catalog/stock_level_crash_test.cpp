#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <set>
#include <sstream>

#include "tests/services/catalog/stock_till_device.hpp"
#include "tests/support/temp_folder.hpp"

extern char** environ;

namespace tamberlo {
namespace {

using testing::StockTillDevice;

// Set in the environment of the child process: "<folder>|<round>|<fd>".
constexpr const char* kStockChildVariable = "TAMBERLO_STOCK_LEVEL_CRASH_CHILD";
constexpr const char* kCrashRice = "p_rice";
constexpr double kCrashStartStock = 100000;
constexpr double kCrashQty = 2;
constexpr int kCrashRounds = 24;

void seedStock(const std::filesystem::path& folder) {
  ManualScheduler loop;
  FixedClock clock(DateTime::local(2026, 3, 10, 9, 0, 0));
  EmbeddedCloudStore cloud(loop);
  StockTillDevice device(folder, loop, cloud, clock);
  ProductPatchSet set;
  set.assign(kCrashRice, testing::stockedProduct(kCrashRice, kCrashStartStock).toJson());
  ASSERT_TRUE(device.preferences->setString(ShopProductPatchStore::keyOf(StockTillDevice::kShop), set.encode()));
}

// The child: a till that sells as fast as it can and reports every sale
// whose enqueue succeeded; each sale's stock stage runs and commits on a
// worker while the next sale is taken, so the kill lands anywhere in it.
TEST(StockLevelCrashChild, SellsUntilKilled) {
  const char* setting = std::getenv(kStockChildVariable);
  if (setting == nullptr) GTEST_SKIP() << "runs only as the child of the crash test";
  std::string folder;
  int round = 0;
  int fd = -1;
  {
    std::string text(setting);
    std::replace(text.begin(), text.end(), '|', ' ');
    std::istringstream in(text);
    in >> folder >> round >> fd;
  }
  ManualScheduler loop;
  FixedClock clock(DateTime::local(2026, 3, 10, 9, 0, round));
  EmbeddedCloudStore cloud(loop);
  StockTillDevice device(folder, loop, cloud, clock);
  ASSERT_TRUE(device.start());
  for (int i = 0;; ++i) {
    const std::string id = "r" + std::to_string(round) + "-" + std::to_string(i);
    auto sold = device.sell(testing::stockSale(id, kCrashRice, kCrashQty));
    ASSERT_TRUE(testing::advanceUntilDone(loop, sold));
    ASSERT_FALSE(sold.hasError()) << id;
    const std::string line = id + "\n";
    ASSERT_EQ(::write(fd, line.data(), line.size()), static_cast<ssize_t>(line.size()));
    // Past the stage's delay: its commit is on its way when the next sale comes.
    loop.advance(PostPayPipeline::kStockDelay);
    if (i % 3 == 2) loop.advance(MemorySaleQueue::kPersistDebounce);
  }
}

struct StockChild {
  pid_t pid = -1;
  int readFd = -1;
};

StockChild startStockChild(const std::filesystem::path& folder, int round) {
  int fds[2];
  if (::pipe(fds) != 0) throw std::runtime_error("pipe");
  ::fcntl(fds[0], F_SETFD, FD_CLOEXEC);
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) env.emplace_back(*e);
  env.push_back(std::string(kStockChildVariable) + "=" + folder.string() + "|" + std::to_string(round) + "|" +
                std::to_string(fds[1]));
  std::vector<char*> envp;
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::string exe = "/proc/self/exe";
  std::string filter = "--gtest_filter=StockLevelCrashChild.SellsUntilKilled";
  char* argv[] = {exe.data(), filter.data(), nullptr};
  StockChild child;
  const int spawned = ::posix_spawn(&child.pid, exe.c_str(), nullptr, nullptr, argv, envp.data());
  ::close(fds[1]);
  if (spawned != 0) throw std::runtime_error("posix_spawn");
  child.readFd = fds[0];
  return child;
}

// Takes whole lines as acknowledged sales; a line cut by the kill is none.
class StockAckReader {
 public:
  explicit StockAckReader(int fd) : fd_(fd) {}

  bool readUntil(size_t wanted, std::set<std::string>& acked) {
    size_t got = 0;
    while (got < wanted) {
      pollfd p{fd_, POLLIN, 0};
      if (::poll(&p, 1, 60000) <= 0) return false;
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
  std::string partial_;
};

void killStockChildAfter(const std::filesystem::path& folder, int round, size_t wanted, std::set<std::string>& acked) {
  StockChild child = startStockChild(folder, round);
  StockAckReader reader(child.readFd);
  const bool running = reader.readUntil(wanted, acked);
  ::kill(child.pid, SIGKILL);
  int status = 0;
  ::waitpid(child.pid, &status, 0);
  reader.drain(acked);
  ::close(child.readFd);
  ASSERT_TRUE(running) << "round " << round << ": the child stopped by itself";
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "round " << round;
}

// A restart: every sale the history holds (each acknowledged one among
// them) is taken off exactly once, and no sale waits for its stock.
void expectEverySaleTakenOffOnce(const std::filesystem::path& folder, const std::set<std::string>& acked,
                                 int round) {
  ManualScheduler loop;
  FixedClock clock(DateTime::local(2026, 3, 10, 10, 0, round));
  EmbeddedCloudStore cloud(loop);
  StockTillDevice device(folder, loop, cloud, clock);
  ASSERT_TRUE(device.start()) << "round " << round;
  std::set<std::string> sold;
  for (const auto& [key, sale] : device.queue.rows()) {
    sold.insert(sale->id);
    EXPECT_TRUE(sale->stockApplied) << "round " << round << ": " << sale->id;
  }
  for (const auto& id : acked) ASSERT_TRUE(sold.contains(id)) << "round " << round << " lost " << id;
  EXPECT_EQ(device.shown(kCrashRice), kCrashStartStock - kCrashQty * double(sold.size())) << "round " << round;
}

TEST(StockLevelCrashTest, EveryAcknowledgedSaleIsTakenOffOnceWhenTheStockStageIsKilled) {
  if (std::getenv(kStockChildVariable) != nullptr) GTEST_SKIP();
  TempFolder temp;
  ASSERT_NO_FATAL_FAILURE(seedStock(temp.path()));
  std::mt19937 random(20261216);
  std::set<std::string> acked;
  for (int round = 0; round < kCrashRounds; ++round) {
    const size_t wanted = std::uniform_int_distribution<size_t>(1, 8)(random);
    ASSERT_NO_FATAL_FAILURE(killStockChildAfter(temp.path(), round, wanted, acked));
    ASSERT_NO_FATAL_FAILURE(expectEverySaleTakenOffOnce(temp.path(), acked, round));
  }
  EXPECT_GE(acked.size(), static_cast<size_t>(kCrashRounds));
}

}  // namespace
}  // namespace tamberlo
