/*
 * Checks the till's job queue on a manual clock, where time moves only when a test advances it.
 * Background jobs start on an 80 ms tick, wait while the priority controller reports a busy till,
 * and are tried again after growing pauses when they fail. Receipts ignore the busy state and keep
 * their order, even when one has to be repeated. The controller and the scheduler share one clock,
 * so holds and ticks advance together.
 */
#include "core/till/till_scheduler.hpp"

#include <gtest/gtest.h>

#include "platform/async/manual_scheduler.hpp"

namespace tamberlo {
namespace {

using namespace std::chrono_literals;
using ms = std::chrono::milliseconds;

// The scheduler is built from loop and priority, so both must stay above it. The error handler and
// the jobs hold this object's address, so a world must not be copied or moved once it is in use.
struct TillSchedulerWorld {
  ManualScheduler loop;
  TillPriorityController priority{loop};
  std::vector<std::string> errors;
  TillSchedulerImpl scheduler{loop, priority,
                              [this](const std::string& label, std::exception_ptr) { errors.push_back(label); }};
  std::vector<std::string> ran;

  TillScheduler::Job record(std::string name) {
    return [this, name] {
      ran.push_back(name);
      return Future<void>::done();
    };
  }
  // A job that fails every run and notes when it started.
  TillScheduler::Job failing(std::vector<ms>& starts) {
    // This one throws inside the call, where the receipt test returns a failed future; the
    // scheduler has to treat both as a failure. The list is held by reference and must live as
    // long as the job can run.
    return [this, &starts]() -> Future<void> {
      starts.push_back(loop.now());
      throw std::runtime_error("offline");
    };
  }
};

TEST(TillScheduler, ZeroDelayJobRunsAtFirstTickNotInsideCall) {
  TillSchedulerWorld w;
  w.scheduler.scheduleBackground(w.record("a"), 0ms, "till.coalesce");
  EXPECT_TRUE(w.ran.empty());
  // The first tick is due at 80 ms: nothing has run at 79, and one more millisecond starts the
  // job.
  w.loop.advance(79ms);
  EXPECT_TRUE(w.ran.empty());
  w.loop.advance(1ms);
  EXPECT_EQ(w.ran, std::vector<std::string>{"a"});
  w.loop.advance(1000ms);
  EXPECT_EQ(w.loop.pending(), 0u) << "an empty queue leaves no timer";
}

TEST(TillScheduler, BusyTillHoldsJobsBack) {
  struct Case {
    const char* name;
    std::function<void(TillPriorityController&)> makeBusy;
    std::function<void(TillPriorityController&)> release;
    // How long the till stays busy, counted from the call that made it so.
    ms freeAfter;
  };
  const std::vector<Case> cases = {
      {"pay sheet open", [](auto& p) { p.setPaymentOpen(true); }, [](auto& p) { p.setPaymentOpen(false); }, 2000ms},
      {"pay sheet, next customer", [](auto& p) { p.setPaymentOpen(true); }, [](auto& p) { p.unlockForNextCustomer(); },
       2000ms},
      {"scan", [](auto& p) { p.markScan(); }, [](auto&) {}, 450ms},
      {"clear cart", [](auto& p) { p.markClearCart(); }, [](auto&) {}, 800ms},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TillSchedulerWorld w;
    c.makeBusy(w.priority);
    w.scheduler.scheduleBackground(w.record("job"), 0ms, "postpay.stock");
    // Stops one millisecond short of the hold. For a scan that is 449 ms, and the 80 ms added
    // below reach 529, enough to take in one tick after the hold ends at 450.
    w.loop.advance(c.freeAfter - 1ms);
    EXPECT_TRUE(w.ran.empty());
    c.release(w.priority);
    // Runs on the first tick at which the till is free.
    w.loop.advance(80ms);
    EXPECT_EQ(w.ran.size(), 1u);
  }
}

TEST(TillScheduler, FailingJobRunsFiveTimesWithGrowingSpacing) {
  TillSchedulerWorld w;
  std::vector<ms> starts;
  w.scheduler.scheduleBackground(w.failing(starts), 0ms, "postpay.cloud");
  w.loop.advance(20000ms);
  ASSERT_EQ(starts.size(), 5u);
  // Each pause is 400 ms longer than the last. Together they make 5600 ms, so the 20000 ms above
  // leave ample time for a sixth run to show itself.
  const std::vector<ms> minimumGaps = {800ms, 1200ms, 1600ms, 2000ms};
  for (size_t i = 0; i < minimumGaps.size(); ++i) {
    const auto gap = starts[i + 1] - starts[i];
    // A repeat waits for the first tick after its pause, so a gap may exceed the minimum, but by
    // less than one tick of 80 ms.
    EXPECT_GE(gap, minimumGaps[i]) << "gap " << i;
    EXPECT_LT(gap, minimumGaps[i] + 80ms) << "gap " << i;
  }
  // Five failures make one report, under the job's label.
  EXPECT_EQ(w.errors, std::vector<std::string>{"postpay.cloud"});
}

TEST(TillScheduler, FailedReceiptRunsBeforeLaterReceipts) {
  TillSchedulerWorld w;
  int firstRuns = 0;
  w.scheduler.scheduleReceipt(
      [&]() -> Future<void> {
        w.ran.push_back("first");
        // Fails on the first run and succeeds on the second. Put back at the end of the queue, it
        // would give first, second, first.
        if (++firstRuns < 2) return Future<void>::failed(std::runtime_error("paper out"));
        return Future<void>::done();
      },
      "postpay.print", 1000ms);
  w.scheduler.scheduleReceipt(w.record("second"), "postpay.print", 1000ms);
  w.priority.setPaymentOpen(true);  // receipts ignore the busy state
  w.loop.advance(5000ms);
  EXPECT_EQ(w.ran, (std::vector<std::string>{"first", "first", "second"}));
}

TEST(TillScheduler, CancelAllDropsRunningFailureAndQueuedJobs) {
  TillSchedulerWorld w;
  // Left unresolved, so the job is still in progress when cancelAll is called.
  Promise<void> running;
  int runs = 0;
  w.scheduler.scheduleBackground(
      [&] {
        ++runs;
        return running.future();
      },
      0ms, "wake.flush_sales");
  // One tick is needed here, or cancelAll would find this job queued and not running.
  w.loop.advance(80ms);
  w.scheduler.scheduleBackground(w.record("queued"), 0ms, "postpay.stock");
  w.scheduler.cancelAll();
  // The failure arrives after the cancel. The wait that follows is far longer than the first pause
  // of 800 ms, so a repeat would raise runs to 2.
  running.setError(std::runtime_error("late failure"));
  w.loop.advance(10000ms);
  EXPECT_EQ(runs, 1);
  EXPECT_TRUE(w.ran.empty());
  EXPECT_TRUE(w.errors.empty());
}

TEST(TillScheduler, NothingAfterDispose) {
  TillSchedulerWorld w;
  w.scheduler.dispose();
  w.scheduler.scheduleBackground(w.record("a"), 0ms, "till.coalesce");
  w.scheduler.scheduleReceipt(w.record("b"), "postpay.print", 1000ms);
  // Neither call may start a timer, since a tick would reach a scheduler that has been disposed.
  EXPECT_EQ(w.loop.pending(), 0u);
}

TEST(TillPriority, NotifiesOnlyOnChange) {
  ManualScheduler loop;
  TillPriorityController priority(loop);
  int told = 0;
  priority.addListener([&] { ++told; });
  // The pay sheet starts out closed, so this sets the value it already has.
  priority.setPaymentOpen(false);
  EXPECT_EQ(told, 0);
  priority.setPaymentOpen(true);
  priority.setPaymentOpen(true);
  EXPECT_EQ(told, 1);
  // An open pay sheet counts as busy whichever argument is passed.
  EXPECT_TRUE(priority.isBusy(false));
  EXPECT_TRUE(priority.isBusy(true));
}

}  // namespace
}  // namespace tamberlo
