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

}  // namespace
}  // namespace tamberlo
