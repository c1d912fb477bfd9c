/*
 * Checks how a token fetch becomes a ready or not-ready answer carrying a short code. The
 * fixture's tests hand in a scripted fetch and a manual clock, so a fetch that never answers can
 * be timed out without real waiting. When a fetch fails, its exception goes to an error-code
 * reader, and what that returns ends as one of the known codes or as app-check/unknown.
 */
#include "core/cloud/app_check_token_readiness.hpp"

#include <gtest/gtest.h>

#include "platform/async/manual_scheduler.hpp"
#include "platform/cloud/cloud_error.hpp"

namespace tamberlo {
namespace {

using namespace std::chrono_literals;
using Result = AppCheckTokenReadinessResult;

// An exception_ptr can't be looked into directly, so it is rethrown and caught by type. A foreign
// exception gives nullopt, which ends as app-check/unknown. The pointer must not be null.
std::optional<std::string> codeOfCloudError(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const CloudException& e) {
    return e.code();
  } catch (...) {
    return std::nullopt;
  }
}

TEST(SafeAppCheckFailureCode, MapsKnownCodesAndNothingElse) {
  struct Case {
    std::optional<std::string> in;
    const char* out;
  };
  // At most one prefix is accepted, in either spelling. With the prefix doubled, what follows the
  // first one is no known code, so the answer is unknown.
  const Case cases[] = {
      {"throttled", "app-check/throttled"},
      {"app-check/throttled", "app-check/throttled"},
      {"appCheck/throttled", "app-check/throttled"},
      {"app-check/app-check/throttled", "app-check/unknown"},
      {"fetch-network-error", "app-check/fetch-network-error"},
      {"permission-denied", "app-check/unknown"},
      {"", "app-check/unknown"},
      {std::nullopt, "app-check/unknown"},
  };
  for (const Case& c : cases) EXPECT_EQ(safeAppCheckFailureCode(c.in), c.out) << c.in.value_or("<none>");
}

class TokenReadinessTest : public ::testing::Test {
 protected:
  AppCheckTokenReadiness readiness(AppCheckTokenReadiness::Fetch fetch,
                                   AppCheckTokenReadiness::ErrorCodeOf codeOf = codeOfCloudError) {
    return {loop_, std::move(fetch), std::move(codeOf)};
  }
  ManualScheduler loop_;
};

TEST_F(TokenReadinessTest, TokenAnswersByTable) {
  struct Case {
    std::function<Future<std::optional<std::string>>()> answer;
    Result expected;
  };
  using Token = Future<std::optional<std::string>>;
  // The last row throws from inside the fetch instead of returning a failed future; both ways must
  // end in an answer, not in an exception for the caller.
  const Case cases[] = {
      {[] { return Token::value("abc"); }, {true, "app-check/ok"}},
      {[] { return Token::value("  \t "); }, {false, "app-check/missing-token"}},
      {[] { return Token::value(std::nullopt); }, {false, "app-check/missing-token"}},
      {[] { return Token::failed(CloudException("fetch-status-error", "x")); },
       {false, "app-check/fetch-status-error"}},
      {[] { return Token::failed(std::runtime_error("x")); }, {false, "app-check/unknown"}},
      {[]() -> Token { throw CloudException("throttled", "at once"); }, {false, "app-check/throttled"}},
  };
  for (const Case& c : cases) {
    auto check = readiness([&c](bool) { return c.answer(); });
    const Future<Result> result = check.check(false);
    ASSERT_TRUE(result.isDone());
    EXPECT_EQ(result.get(), c.expected) << c.expected.code;
  }
}

TEST_F(TokenReadinessTest, BrokenErrorCodeReaderGivesUnknown) {
  auto check = readiness([](bool) { return Future<std::optional<std::string>>::failed(std::runtime_error("x")); },
                         [](const std::exception_ptr&) -> std::optional<std::string> { throw std::logic_error("no"); });
  EXPECT_EQ(check.check(true).get(), (Result{false, "app-check/unknown"}));
}

TEST_F(TokenReadinessTest, SlowFetchTimesOutAndConcurrentChecksShareOneFetch) {
  int fetches = 0;
  std::vector<bool> forced;
  auto check = readiness([&](bool force) {
    ++fetches;
    forced.push_back(force);
    // The promise is dropped unanswered, so the future stays pending and the 4-second limit has to
    // end the check.
    return Promise<std::optional<std::string>>().future();
  });
  const Future<Result> first = check.check(true);
  const Future<Result> second = check.check(false);
  EXPECT_EQ(fetches, 1);
  loop_.advance(3999ms);
  EXPECT_FALSE(first.isDone());
  loop_.advance(1ms);
  EXPECT_EQ(first.get(), (Result{false, "app-check/timeout"}));
  EXPECT_EQ(second.get(), (Result{false, "app-check/timeout"}));
  // A later check fetches again.
  check.check(false);
  EXPECT_EQ(fetches, 2);
  // The second check joined the first fetch, so its own false was never passed on. The false seen
  // here comes from the third check, made after the time-out.
  EXPECT_EQ(forced, (std::vector<bool>{true, false}));
}

}  // namespace
}  // namespace tamberlo
