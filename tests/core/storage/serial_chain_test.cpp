#include "core/storage/serial_chain.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace tamberlo {
namespace {

TEST(SerialChainTest, RunsInOrderAndAFailureNeverReachesTheNext) {
  SerialChain chain;
  Promise<int> first;
  std::vector<int> started;
  Future<int> a = chain.run<int>([&] {
    started.push_back(1);
    return first.future();
  });
  Future<int> b = chain.run<int>([&]() -> Future<int> {
    started.push_back(2);
    throw std::runtime_error("refused");
  });
  Future<int> c = chain.run<int>([&] {
    started.push_back(3);
    return Future<int>::value(3);
  });
  EXPECT_EQ(started, std::vector<int>{1}) << "the next waits for the one before";
  first.setValue(1);
  EXPECT_EQ(started, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(a.get(), 1);
  EXPECT_THROW(b.get(), std::runtime_error);
  EXPECT_EQ(c.get(), 3);
}

// A store can be closed while its write waits on a worker: the write's
// answer must not touch the chain that queued it.
TEST(SerialChainTest, AnOperationFinishingAfterTheChainIsGoneStillAnswers) {
  Promise<int> pending;
  std::optional<Future<int>> answer;
  bool laterStarted = false;
  std::optional<Future<int>> later;
  {
    SerialChain chain;
    answer = chain.run<int>([&] { return pending.future(); });
    later = chain.run<int>([&] {
      laterStarted = true;
      return Future<int>::value(2);
    });
  }
  pending.setValue(7);
  EXPECT_EQ(answer->get(), 7);
  EXPECT_TRUE(laterStarted);
  EXPECT_EQ(later->get(), 2);
}

// A coroutine lambda reads its captures after each suspension; the chain
// must keep the lambda until the operation has finished.
TEST(SerialChainTest, ACoroutineOperationKeepsItsCapturesAcrossItsWaits) {
  struct Flag {
    bool* destroyed;
    ~Flag() { *destroyed = true; }
  };
  SerialChain chain;
  Promise<void> first;
  Promise<int> second;
  bool firstGone = false;
  bool secondGone = false;
  std::vector<bool> goneOnResume;
  // The second is queued behind the first and started from its completion.
  Future<int> a = chain.run<int>(
      [held = std::shared_ptr<Flag>(new Flag{&firstGone}), &first, &firstGone, &goneOnResume]() -> Future<int> {
        (void)held;
        co_await first.future();
        goneOnResume.push_back(firstGone);
        co_return 1;
      });
  Future<int> b = chain.run<int>(
      [held = std::shared_ptr<Flag>(new Flag{&secondGone}), &second, &secondGone, &goneOnResume]() -> Future<int> {
        (void)held;
        const int value = co_await second.future();
        goneOnResume.push_back(secondGone);
        co_return value;
      });
  first.setValue();
  second.setValue(2);
  EXPECT_EQ(goneOnResume, (std::vector<bool>{false, false}));
  EXPECT_EQ(a.get(), 1);
  EXPECT_EQ(b.get(), 2);
}

}  // namespace
}  // namespace tamberlo
