#include "platform/async/future.hpp"

#include <gtest/gtest.h>

#include "platform/async/manual_scheduler.hpp"

namespace tamberlo {
namespace {

using namespace std::chrono_literals;

TEST(Future, ManyWaitersSeeOneValue) {
  Promise<int> p;
  auto f = p.future();
  std::vector<int> seen;
  f.then([&](int v) { seen.push_back(v); });
  f.then([&](int v) { seen.push_back(v * 10); });
  p.setValue(4);
  EXPECT_EQ(seen, (std::vector<int>{4, 40}));
  EXPECT_FALSE(p.setValue(5));
  EXPECT_EQ(f.get(), 4);
}

TEST(Future, ThenChainsValuesFuturesAndErrors) {
  Promise<int> p;
  auto doubled = p.future().then([](int v) { return v * 2; });
  auto flattened = doubled.then([](int v) { return Future<std::string>::value(std::to_string(v)); });
  auto thrown = flattened.then([](const std::string&) -> int { throw std::runtime_error("boom"); });
  auto recovered = thrown.onError([](std::exception_ptr) { return -1; });
  p.setValue(21);
  EXPECT_EQ(flattened.get(), "42");
  EXPECT_THROW(thrown.get(), std::runtime_error);
  EXPECT_EQ(recovered.get(), -1);
}

TEST(Future, VoidFuturesChainIntoValuesAndErrors) {
  Promise<void> ready;
  auto counted = ready.future().then([] { return 3; });
  auto chained = ready.future().then([] { return Future<std::string>::value("next"); });
  auto nothing = counted.then([](int) {});
  auto failed = Future<void>::failed(std::runtime_error("no")).then([] { return 1; });
  ready.setValue();
  EXPECT_EQ(counted.get(), 3);
  EXPECT_EQ(chained.get(), "next");
  EXPECT_NO_THROW(nothing.get());
  EXPECT_THROW(failed.get(), std::runtime_error);
}

Future<int> addLater(ManualScheduler& s, int a) {
  co_await delayFor(s, 100ms);
  co_return a + 1;
}

Future<int> failing() {
  throw std::runtime_error("sync failure");
  co_return 0;
}

TEST(Future, CoroutinesAwaitOnVirtualTime) {
  ManualScheduler s;
  auto f = addLater(s, 1);
  EXPECT_FALSE(f.isDone());
  s.advance(99ms);
  EXPECT_FALSE(f.isDone());
  s.advance(1ms);
  EXPECT_EQ(f.get(), 2);
  auto bad = failing();
  ASSERT_TRUE(bad.isDone());
  EXPECT_THROW(bad.get(), std::runtime_error);
}

TEST(Future, TimeoutIgnoresLateResult) {
  ManualScheduler s;
  Promise<int> slow;
  auto limited = withTimeout(s, slow.future(), 12000ms, "12s");
  s.advance(12000ms);
  ASSERT_TRUE(limited.isDone());
  EXPECT_THROW(limited.get(), TimeoutError);
  // The abandoned attempt still completes; nobody sees it.
  EXPECT_TRUE(slow.setValue(7));
  EXPECT_THROW(limited.get(), TimeoutError);
}

TEST(Future, TimeoutPassesAnEarlyResult) {
  ManualScheduler s;
  Promise<void> quick;
  auto limited = withTimeout(s, quick.future(), 500ms, "500ms");
  s.advance(100ms);
  quick.setValue();
  EXPECT_NO_THROW(limited.get());
  EXPECT_EQ(s.pending(), 0u);
}

// Counts its own end, as any local of a frame would end.
struct EndMarker {
  int* ends;
  ~EndMarker() { ++*ends; }
};

Future<int> awaitForever(Future<int> pending, int* ends, bool* ranOn) {
  EndMarker marker{ends};
  const int v = co_await pending;
  *ranOn = true;
  co_return v;
}

Future<int> awaitInner(Future<int> pending, int* ends, bool* ranOn) {
  EndMarker marker{ends};
  co_return co_await awaitForever(std::move(pending), ends, ranOn) + 1;
}

TEST(Future, FramesWaitingOnAPromiseThatWentAwayAreFreedWithoutRunning) {
  int ends = 0;
  bool ranOn = false;
  Future<int> outer;
  {
    Promise<int> never;
    auto copy = never;
    outer = awaitInner(never.future(), &ends, &ranOn);
    EXPECT_EQ(ends, 0);
  }
  // Both frames ended, innermost first up the chain, and no line after
  // their awaits ran; the outer future simply never finishes.
  EXPECT_EQ(ends, 2);
  EXPECT_FALSE(ranOn);
  EXPECT_FALSE(outer.isDone());
}

// A future whose promise is gone before anyone awaits it.
Future<int> alreadyGone() { return Promise<int>().future(); }

// Awaits an already gone future in one branch of a conditional: clang still
// reads the frame (the branch's cleanup flag) just after that await suspends.
Future<int> awaitGoneAfter(Future<void> start, int* ends, bool* ranOn) {
  EndMarker marker{ends};
  co_await start;
  const int v = *ends >= 0 ? co_await alreadyGone() : co_await Future<int>::value(0);
  *ranOn = true;
  co_return v;
}

Future<int> awaitGoneInner(Future<void> start, int* ends, bool* ranOn) {
  EndMarker marker{ends};
  co_return co_await awaitGoneAfter(std::move(start), ends, ranOn) + 1;
}

TEST(Future, FramesAwaitingAPromiseAlreadyGoneAreFreedOnceControlLeavesThem) {
  {
    // Awaited at once: freed when the loop ends its task.
    ManualScheduler s;
    int ends = 0;
    bool ranOn = false;
    const auto outer = awaitGoneInner(Future<void>::done(), &ends, &ranOn);
    s.runUntilIdle();
    EXPECT_EQ(ends, 2);
    EXPECT_FALSE(ranOn);
    EXPECT_FALSE(outer.isDone());
  }
  {
    // Awaited after a resume: freed when the answer that resumed it returns.
    Promise<void> go;
    int ends = 0;
    bool ranOn = false;
    const auto outer = awaitGoneInner(go.future(), &ends, &ranOn);
    go.setValue();
    EXPECT_EQ(ends, 2);
    EXPECT_FALSE(ranOn);
    EXPECT_FALSE(outer.isDone());
  }
}

Future<int> awaitTimeLimited(Scheduler& scheduler, int* ends, bool* ranOn) {
  EndMarker marker{ends};
  const int v = co_await withTimeout(scheduler, alreadyGone(), 1s, "gone");
  *ranOn = true;
  co_return v;
}

Future<void> awaitTurn(Scheduler& scheduler, int* ends, bool* ranOn) {
  EndMarker marker{ends};
  co_await nextLoopTurn(scheduler);
  *ranOn = true;
}

TEST(Future, WaitersOnAFutureAlreadyGoneLetGoOfWhatTheyHold) {
  {
    const Future<int> gone = alreadyGone();
    auto held = std::make_shared<int>(0);
    gone.then([held](int) { return 0; });
    gone.onComplete([held](const Future<int>&) {});
    EXPECT_EQ(held.use_count(), 1);
  }
  {
    // A time limit on a future already gone: only the limit's timer holds
    // the awaiting frame, so a scheduler going away first frees it.
    int ends = 0;
    bool ranOn = false;
    auto loop = std::make_unique<ManualScheduler>();
    const auto outer = awaitTimeLimited(*loop, &ends, &ranOn);
    loop.reset();
    EXPECT_EQ(ends, 1);
    EXPECT_FALSE(ranOn);
  }
  {
    // The limit still strikes.
    ManualScheduler loop;
    int ends = 0;
    bool ranOn = false;
    const auto outer = awaitTimeLimited(loop, &ends, &ranOn);
    loop.advance(1s);
    EXPECT_EQ(ends, 1);
    EXPECT_THROW(outer.get(), TimeoutError);
  }
}

TEST(Future, AFrameAwaitingATurnTheSchedulerDropsIsFreed) {
  int ends = 0;
  bool ranOn = false;
  {
    ManualScheduler loop;
    const auto waiting = awaitTurn(loop, &ends, &ranOn);
    EXPECT_EQ(ends, 0);
  }
  EXPECT_EQ(ends, 1);
  EXPECT_FALSE(ranOn);
  ManualScheduler loop;
  const auto turned = awaitTurn(loop, &ends, &ranOn);
  loop.runUntilIdle();
  EXPECT_TRUE(ranOn);
  EXPECT_TRUE(turned.isDone());
}

TEST(Future, AnAnsweredPromiseGoingAwayChangesNothing) {
  int ends = 0;
  bool ranOn = false;
  Future<int> outer;
  {
    Promise<int> answered;
    outer = awaitInner(answered.future(), &ends, &ranOn);
    answered.setValue(4);
  }
  EXPECT_TRUE(ranOn);
  EXPECT_EQ(ends, 2);
  EXPECT_EQ(outer.get(), 5);
}

}  // namespace
}  // namespace tamberlo
