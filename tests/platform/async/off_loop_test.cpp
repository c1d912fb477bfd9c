#include "platform/async/off_loop.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "platform/async/background_work.hpp"
#include "platform/async/manual_scheduler.hpp"

namespace tamberlo {
namespace {

TEST(FreedOffLoop, TheLastOwnerMayLetGoOnceTheSchedulerIsGone) {
  std::shared_ptr<std::vector<int>> kept;
  const Scheduler* address = nullptr;
  {
    ManualScheduler loop;
    address = &loop;
    kept = freedOffLoop(loop, std::vector<int>(1000, 7));
  }
  // Freed on a thread of its own, which nothing posts to the gone scheduler.
  kept.reset();
  waitForBackgroundWork(address);
  EXPECT_FALSE(kept);
}

}  // namespace
}  // namespace tamberlo
