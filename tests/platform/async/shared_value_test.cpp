/*
 * Checks that a future's value can be read through shared pointers that outlive the promise and
 * its futures, and that a failure is passed on as the same kind of error.
 */
#include "platform/async/shared_value.hpp"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace tamberlo {
namespace {

TEST(SharedValue, ReadersShareTheFuturesOwnValueAfterEveryFutureIsGone) {
  std::shared_ptr<const std::vector<std::string>> shared;
  std::shared_ptr<const std::vector<std::string>> later;
  const std::vector<std::string>* own = nullptr;
  {
    Promise<std::vector<std::string>> promise;
    const Future<std::vector<std::string>> answer = promise.future();
    // Asked for before the value exists, so this covers the waiting path; the sharedValue call
    // further down covers a future that is already done.
    const Future<std::shared_ptr<const std::vector<std::string>>> waited = sharedWhenDone(answer);
    EXPECT_FALSE(waited.isDone());
    promise.setValue(std::vector<std::string>(500, "receipt"));
    // Once the scope has closed, this address serves for comparison and is not read through.
    own = &answer.get();
    shared = sharedValue(answer);
    later = waited.get();
  }
  // No copy: each reader sees the one value the future was answered with.
  EXPECT_EQ(shared.get(), own);
  EXPECT_EQ(later.get(), own);
  ASSERT_EQ(shared->size(), 500u);
  EXPECT_EQ(shared->back(), "receipt");
}

TEST(SharedValue, AFailedFuturePassesItsErrorOn) {
  // The future has failed before it is passed in, so the error must be there at once: no loop runs
  // here.
  const auto failed = sharedWhenDone(Future<int>::failed(std::runtime_error("offline")));
  ASSERT_TRUE(failed.hasError());
  EXPECT_THROW(failed.get(), std::runtime_error);
}

}  // namespace
}  // namespace tamberlo
