/*
 * Runs boundedBatchSync on a hand-advanced ManualScheduler and checks which ids it reports as
 * written. Each test assigns the batch and single members first and then calls sync, whose lambdas
 * look those members up when a write starts. A batch refused as a whole falls back to single
 * writes, and the tests pin where that fallback and the time budget stop.
 */
#include "services/cloud_sync/bounded_batch_sync.hpp"

#include <gtest/gtest.h>

#include "platform/async/manual_scheduler.hpp"
#include "platform/cloud/cloud_error.hpp"

namespace tamberlo {
namespace {

using namespace std::chrono_literals;

// An exception_ptr can only be inspected by rethrowing it. The code decides, so "unavailable"
// answers false just as a foreign exception type does.
bool refusedAsWhole(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const CloudException& e) {
    return e.code() == "invalid-argument";
  } catch (...) {
    return false;
  }
}

// Items are 0 to count - 1, so idOf turns each item into an id equal to its position.
std::vector<int> numbers(int count) {
  std::vector<int> items;
  for (int i = 0; i < count; ++i) items.push_back(i);
  return items;
}

class BoundedBatchSyncTest : public ::testing::Test {
 protected:
  Future<std::vector<std::string>> sync(std::vector<int> items) {
    return boundedBatchSync<int>(loop_, std::move(items),
                                 {.fallback = refusedAsWhole,
                                  .batch = [this](const std::vector<int>& chunk) { return batch(chunk); },
                                  .single = [this](const int& item) { return single(item); },
                                  .idOf = [](const int& item) { return std::to_string(item); }});
  }

  ManualScheduler loop_;
  std::function<Future<void>(const std::vector<int>&)> batch = [](const std::vector<int>&) {
    return Future<void>::done();
  };
  std::function<Future<void>(int)> single = [](int) { return Future<void>::done(); };
  std::vector<int> singlesTried;
};

TEST_F(BoundedBatchSyncTest, SingleWritesSkipAcceptedFailuresAndStopOnOthers) {
  batch = [](const std::vector<int>&) { return Future<void>::failed(CloudException("invalid-argument", "batch")); };
  single = [this](int item) {
    singlesTried.push_back(item);
    if (item == 1) return Future<void>::failed(CloudException("invalid-argument", "this one"));
    if (item == 3) return Future<void>::failed(CloudException("unavailable", "down"));
    return Future<void>::done();
  };

  // 0 and 2 are written, 1 is refused and skipped, and 3 is not an accepted failure, so 4 to 9 are
  // not tried. The ids written so far are still returned instead of an exception.
  EXPECT_EQ(sync(numbers(10)).get(), (std::vector<std::string>{"0", "2"}));
  EXPECT_EQ(singlesTried, (std::vector<int>{0, 1, 2, 3}));
}

TEST_F(BoundedBatchSyncTest, SkippedSingleWritesCountTowardsTheTwentyAndEndTheCall) {
  int batches = 0;
  batch = [&batches](const std::vector<int>&) {
    ++batches;
    return Future<void>::failed(CloudException("invalid-argument", "batch"));
  };
  single = [this](int item) {
    singlesTried.push_back(item);
    return item % 2 == 0 ? Future<void>::done() : Future<void>::failed(CloudException("invalid-argument", "odd"));
  };

  const std::vector<std::string> written = sync(numbers(800)).get();

  // Items 0 to 19 use up the twenty tries. The ten even ones succeed, the last being 18, and no
  // second batch starts.
  EXPECT_EQ(singlesTried.size(), 20u);
  EXPECT_EQ(written.size(), 10u);
  EXPECT_EQ(written.back(), "18");
  EXPECT_EQ(batches, 1);
}

TEST_F(BoundedBatchSyncTest, TheBudgetCutsAWriteAndStartsNothingAfterIt) {
  int batches = 0;
  batch = [this, &batches](const std::vector<int>&) {
    ++batches;
    return delayFor(loop_, batches == 1 ? 24900ms : 2000ms);
  };
  auto written = sync(numbers(1200));
  // The first batch ends at 24.9 s and the second would end at 26.9 s. The call gives up at 25 s,
  // reporting only the first 400 ids.
  loop_.advance(24999ms);
  EXPECT_FALSE(written.isDone());
  loop_.advance(1ms);
  ASSERT_TRUE(written.isDone());
  EXPECT_EQ(written.get().size(), 400u);
  EXPECT_EQ(batches, 2);
}

}  // namespace
}  // namespace tamberlo
