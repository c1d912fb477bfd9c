/*
 * Pins down the order, timing and shutdown of a scheduler driven by hand. The first four tests
 * queue work, advance the virtual clock by exact amounts and read back what ran and when, with
 * Debouncer and withRetry as small clients built on timers and futures. The last two use real
 * worker threads, where the scheduler's destructor has to wait, so their final checks stand after
 * the scope that destroys it.
 */
#include "platform/async/manual_scheduler.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/async/future.hpp"

namespace tamberlo {
namespace {

using namespace std::chrono_literals;

TEST(ManualScheduler, RunsDueWorkInTimeThenSchedulingOrder) {
  ManualScheduler scheduler;
  std::vector<std::string> order;
  scheduler.after(100ms, [&] { order.push_back("a@100"); });
  scheduler.after(50ms, [&] {
    order.push_back("b@50");
    // Due at 100 too, but scheduled after every other task due then.
    scheduler.after(50ms, [&] { order.push_back("e@100"); });
    scheduler.microtask([&] { order.push_back("micro"); });
  });
  scheduler.after(100ms, [&] { order.push_back("c@100"); });
  // Due together with a@100 and c@100 but cancelled before the clock moves, so it must neither run
  // nor count as pending.
  TimerHandle dropped = scheduler.after(100ms, [&] { order.push_back("dropped"); });
  scheduler.after(101ms, [&] { order.push_back("late"); });
  scheduler.post([&] { order.push_back("posted"); });
  dropped.cancel();

  // Stops one millisecond short of the tasks at 100. The posted work is due at once and comes
  // first although it was queued last; b@50 then runs, and its microtask follows it.
  scheduler.advance(99ms);
  EXPECT_EQ(order, (std::vector<std::string>{"posted", "b@50", "micro"}));
  EXPECT_EQ(scheduler.now(), 99ms);
  scheduler.advance(1ms);
  EXPECT_EQ(order, (std::vector<std::string>{"posted", "b@50", "micro", "a@100", "c@100", "e@100"}));
  // What is left is the task due at 101 ms.
  EXPECT_EQ(scheduler.pending(), 1u);
  EXPECT_EQ(scheduler.wallNow(), DateTime::utc(2026, 1, 1, 3, 0, 0, 100));
}

// The till's search box: a change is acted on 400 ms after the last one.
class Debouncer {
 public:
  Debouncer(Scheduler& scheduler, std::function<void()> action) : scheduler_(scheduler), action_(std::move(action)) {}
  // Cancelling before rescheduling leaves one live timer after a burst of calls, counted from the
  // last of them. On the first call the handle has never held a timer.
  void poke() {
    timer_.cancel();
    timer_ = scheduler_.after(400ms, action_);
  }

 private:
  // Not owned: the scheduler must still exist whenever poke() is called.
  Scheduler& scheduler_;
  std::function<void()> action_;
  TimerHandle timer_;
};

TEST(ManualScheduler, DebounceFiresOnce400msAfterTheLastChange) {
  ManualScheduler scheduler;
  std::vector<std::chrono::milliseconds> fired;
  Debouncer debounce(scheduler, [&] { fired.push_back(scheduler.now()); });
  debounce.poke();
  scheduler.advance(100ms);
  debounce.poke();
  // The second poke came at 100 ms, which moves the action to 500 ms; this stops at 499.
  scheduler.advance(399ms);
  EXPECT_TRUE(fired.empty());
  scheduler.advance(1ms);
  EXPECT_EQ(fired, std::vector<std::chrono::milliseconds>{500ms});
  scheduler.advance(10s);
  EXPECT_EQ(fired.size(), 1u);
  debounce.poke();
  scheduler.advance(400ms);
  // The third poke falls at 500 + 10000 = 10500 ms, so the action follows at 10900: a debouncer
  // that has fired can be used again.
  EXPECT_EQ(fired, (std::vector<std::chrono::milliseconds>{500ms, 10900ms}));
}

// Three attempts, each bounded by a time-out, with a back-off of 250 ms
// doubling between them.
Future<int> withRetry(Scheduler& scheduler, std::function<Future<int>()> attempt) {
  // The attempt function is a by-value parameter, so it lives in the coroutine's frame across the
  // awaits. The scheduler is held by reference and must outlive them.
  std::chrono::milliseconds backoff = 250ms;
  for (int tries = 1;; ++tries) {
    // A catch handler may not contain co_await, so the error is carried out of it and the back-off
    // is awaited afterwards.
    std::exception_ptr failure;
    try {
      // The 12 s limit bounds a single attempt, not the whole run. An exception thrown by
      // attempt() itself ends in the same handler as a failed future.
      co_return co_await withTimeout(scheduler, attempt(), 12s, "attempt");
    } catch (...) {
      failure = std::current_exception();
    }
    // The third failure goes to the caller as that attempt's own error, with no further delay.
    if (tries == 3) std::rethrow_exception(failure);
    co_await delayFor(scheduler, backoff);
    backoff *= 2;
  }
}

TEST(ManualScheduler, BackOffRetriesOnVirtualTime) {
  ManualScheduler scheduler;
  std::vector<std::chrono::milliseconds> attempts;
  Promise<int> hanging;
  auto result = withRetry(scheduler, [&]() -> Future<int> {
    attempts.push_back(scheduler.now());
    if (attempts.size() == 1) return hanging.future();  // times out
    if (attempts.size() == 2) return Future<int>::failed(std::runtime_error("unavailable"));
    return Future<int>::value(42);
  });
  // The first attempt times out at 12000 ms and the second starts 250 ms later, at 12250, failing
  // at once. The third follows after the doubled delay of 500 ms, at 12750, so 12749 is still too
  // early.
  scheduler.advance(12749ms);
  EXPECT_FALSE(result.isDone());
  scheduler.advance(1ms);
  ASSERT_TRUE(result.isDone());
  EXPECT_EQ(result.get(), 42);
  EXPECT_EQ(attempts, (std::vector<std::chrono::milliseconds>{0ms, 12250ms, 12750ms}));
  hanging.setValue(1);  // the abandoned attempt's late answer changes nothing
  EXPECT_EQ(result.get(), 42);
}

TEST(ManualScheduler, BackOffGivesUpAfterThreeAttempts) {
  ManualScheduler scheduler;
  int attempts = 0;
  auto result = withRetry(scheduler, [&] {
    ++attempts;
    return Future<int>::failed(std::runtime_error("unavailable"));
  });
  scheduler.advance(1h);
  EXPECT_EQ(attempts, 3);
  EXPECT_THROW(result.get(), std::runtime_error);
  EXPECT_EQ(scheduler.pending(), 0u);
}

TEST(ManualScheduler, WorkerResultsComeBackAndAGoingSchedulerWaitsForItsWorkers) {
  // Declared outside the inner scope because the worker writes it while the scheduler is being
  // destroyed.
  std::atomic<bool> finished{false};
  {
    ManualScheduler loop;
    auto answer = runInBackground(loop, [] { return 42; });
    ASSERT_TRUE(loop.runUntil([&] { return answer.isDone(); }));
    EXPECT_EQ(answer.get(), 42);
    // Still running when the scheduler goes: its result must not land in freed memory.
    runInBackground(loop, [&finished] {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      finished = true;
      return 0;
    });
  }
  EXPECT_TRUE(finished);
}

// Sets its flag only once it has been destroyed, a while after the task ran.
struct SlowToGo {
  std::atomic<bool>* gone = nullptr;
  ~SlowToGo() {
    if (!gone) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    *gone = true;
  }
};

TEST(ManualScheduler, AGoingSchedulerWaitsUntilWhatItsWorkersHeldIsGone) {
  std::atomic<bool> gone{false};
  {
    ManualScheduler loop;
    auto held = std::make_shared<SlowToGo>();
    held->gone = &gone;
    // Moving the pointer makes the task its sole owner, so the slow destructor runs when the task
    // is let go and not when the test's own variable leaves the scope.
    runInBackground(loop, [held = std::move(held)] { return 0; });
  }
  // What a task holds may hand work to the scheduler as it goes.
  EXPECT_TRUE(gone);
}

}  // namespace
}  // namespace tamberlo
