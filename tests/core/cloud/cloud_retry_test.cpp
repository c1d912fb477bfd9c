/*
 * Checks how a cloud call is tried again, given up or refused. The tests queue scripted answers,
 * start the call and move the manual clock, then compare the times of the attempts, the retry log
 * lines and the final result. Transient failures and time-outs lead to another attempt after a
 * jittered back-off, while a permission error gets a single access refresh instead. The shop scope
 * is consulted before an attempt and again after it, so a shop that turns device-only midway gets
 * an error in place of its result.
 */
#include "core/cloud/cloud_retry.hpp"

#include <gtest/gtest.h>

#include <deque>

#include "core/cloud/pending_cloud_read.hpp"
#include "core/shell_errors.hpp"
#include "platform/async/manual_scheduler.hpp"
#include "platform/cloud/cloud_error.hpp"
#include "platform/cloud/embedded_cloud_client.hpp"
#include "platform/crypto/secure_random.hpp"
#include "platform/log/memory_logger.hpp"
#include "tests/support/fence_world.hpp"
#include "tests/support/temp_folder.hpp"

namespace tamberlo {
namespace {

using namespace std::chrono_literals;
using std::chrono::milliseconds;

// An action whose attempts answer as told, noting when each was made.
struct ScriptedAction {
  ManualScheduler& loop;
  std::deque<std::function<Future<int>()>> answers;
  std::vector<milliseconds> calls;

  // Takes the next answer off the queue before running it. The queue must hold one answer for each
  // expected attempt, because front() on an empty deque is undefined behaviour.
  Future<int> operator()() {
    calls.push_back(loop.now());
    auto next = std::move(answers.front());
    answers.pop_front();
    return next();
  }
};

std::function<Future<int>()> failWith(std::string code, std::string message = "backend says no") {
  return [code, message] { return Future<int>::failed(CloudException(code, message)); };
}
std::function<Future<int>()> succeedWith(int value) {
  return [value] { return Future<int>::value(value); };
}
// An attempt that never finishes: its promise is gone at once, so a time-out alone can end it.
std::function<Future<int>()> hang() {
  return [] { return Promise<int>().future(); };
}

// Turns the outcome into text so that one comparison covers pending, success and failure. Checking
// isDone first keeps get() away from an unfinished future.
std::string failureOf(const Future<int>& future) {
  if (!future.isDone()) return "pending";
  if (!future.hasError()) return "no failure";
  try {
    future.get();
  } catch (const std::exception& e) {
    return e.what();
  }
  return "unknown";
}

class CloudRetryTest : public ::testing::Test {
 protected:
  Future<int> run(CloudRetryOptions options) {
    // The lambda calls the fixture's own action instead of handing over a copy, so the queue and
    // the noted times stay visible to the test.
    return retry_.call([this] { return action_(); }, std::move(options));
  }
  std::vector<std::string> retryLines() const {
    std::vector<std::string> lines;
    for (const auto& line : logger_.lines()) {
      if (line.find(" retry ") != std::string::npos) lines.push_back(line);
    }
    return lines;
  }

  ManualScheduler loop_;
  MemoryLogger logger_;
  TempFolder temp_;
  testing::FenceWorld shell_{temp_.path()};
  LocalShopCloudScope& scope_ = shell_.scope;
  std::deque<double> jitter_;
  // Hands out the queued jitter values in turn and then 0.0, which halves the back-off: a logged
  // 250ms is a real wait of 125 ms.
  CloudRetry retry_{loop_, logger_, scope_, [this] {
                      const double r = jitter_.empty() ? 0.0 : jitter_.front();
                      if (!jitter_.empty()) jitter_.pop_front();
                      return r;
                    }};
  ScriptedAction action_{loop_, {}, {}};
};

TEST_F(CloudRetryTest, TransientFailuresAreRetriedAfterJitteredBackOff) {
  action_.answers = {failWith("unavailable"), failWith("unavailable"), succeedWith(42)};
  // The factor is 0.5 + r / 2, so 0.999 gives 0.9995. The second wait is 499.75 ms, seen as 500,
  // which puts the third attempt at 125 + 500 = 625 ms. The log lines show the back-off before
  // jitter.
  jitter_ = {0.0, 0.999};
  const Future<int> result = run({.label = "shopProfile.pull"});
  loop_.advance(10s);
  EXPECT_EQ(result.get(), 42);
  // Waits of 250 × 0.5 and 500 × 0.9995.
  EXPECT_EQ(action_.calls, (std::vector<milliseconds>{0ms, 125ms, 625ms}));
  EXPECT_EQ(retryLines(), (std::vector<std::string>{
                              "shopProfile.pull retry 1/3 after 250ms: [cloud/unavailable] backend says no",
                              "shopProfile.pull retry 2/3 after 500ms: [cloud/unavailable] backend says no",
                          }));
}

TEST_F(CloudRetryTest, BackOffDoublesUpToFourSeconds) {
  // Six failures need seven attempts. With no jitter queued the waits are half the logged delays,
  // 5875 ms in all, well within the 60 s advanced below.
  for (int i = 0; i < 6; ++i) action_.answers.push_back(failWith("deadline-exceeded"));
  action_.answers.push_back(succeedWith(1));
  const Future<int> result = run({.label = "x", .maxAttempts = 7});
  loop_.advance(60s);
  EXPECT_EQ(result.get(), 1);
  const auto lines = retryLines();
  ASSERT_EQ(lines.size(), 6u);
  const char* delays[] = {"250ms", "500ms", "1000ms", "2000ms", "4000ms", "4000ms"};
  for (size_t i = 0; i < lines.size(); ++i) EXPECT_NE(lines[i].find(delays[i]), std::string::npos) << lines[i];
}

TEST_F(CloudRetryTest, PermissionErrorRefreshesOnceThenFails) {
  int refreshes = 0;
  auto refresh = [&refreshes] {
    ++refreshes;
    return Future<bool>::value(true);
  };
  // The refresh succeeds, yet the second attempt is denied as well. That must end the call, or a
  // lasting denial would loop through refreshes.
  action_.answers = {failWith("permission-denied"), failWith("permission-denied")};
  const Future<int> result = run({.label = "staff.pull", .refreshAccess = refresh});
  loop_.advance(1s);
  EXPECT_EQ(refreshes, 1);
  // The retry after a refresh is immediate and silent.
  EXPECT_EQ(action_.calls, (std::vector<milliseconds>{0ms, 0ms}));
  EXPECT_TRUE(retryLines().empty());
  EXPECT_EQ(failureOf(result), "[cloud/permission-denied] backend says no");
}

TEST_F(CloudRetryTest, PermissionErrorWithFailedRefreshFailsWithTheCloudError) {
  struct RefreshCase {
    const char* name;
    std::function<Future<bool>()> refresh;
    milliseconds failsAt;
  };
  // A refresh that says no, fails or never answers must not hide the first error. The silent one
  // is given up after 5 s.
  const RefreshCase cases[] = {
      {"declined", [] { return Future<bool>::value(false); }, 0ms},
      {"broken", [] { return Future<bool>::failed(std::runtime_error("no app")); }, 0ms},
      {"silent", [] { return Promise<bool>().future(); }, 5000ms},
  };
  for (const RefreshCase& c : cases) {
    action_.calls.clear();
    action_.answers = {failWith("unauthenticated")};
    // The clock runs on from case to case, so the one expected attempt is compared with this start
    // and not with zero.
    const milliseconds start = loop_.now();
    const Future<int> result = run({.label = "staff.pull", .refreshAccess = c.refresh});
    if (c.failsAt > 0ms) {
      loop_.advance(c.failsAt - 1ms);
      EXPECT_EQ(failureOf(result), "pending") << c.name;
    }
    loop_.advance(1ms);
    EXPECT_EQ(failureOf(result), "[cloud/unauthenticated] backend says no") << c.name;
    EXPECT_EQ(action_.calls, std::vector<milliseconds>{start}) << c.name;
  }
}

TEST_F(CloudRetryTest, NonTransientErrorsAreNotRetried) {
  action_.answers = {failWith("invalid-argument", "bad field")};
  const Future<int> result = run({});
  loop_.advance(10s);
  EXPECT_EQ(failureOf(result), "[cloud/invalid-argument] bad field");
  EXPECT_EQ(action_.calls.size(), 1u);
  EXPECT_TRUE(retryLines().empty());
}

TEST_F(CloudRetryTest, StatusNumbersAnywhereInTheTextAreTransient) {
  action_.answers = {failWith("internal", "HTTP 500 from backend"), succeedWith(5)};
  const Future<int> result = run({});
  loop_.advance(1s);
  EXPECT_EQ(result.get(), 5);
}

TEST_F(CloudRetryTest, EachAttemptIsBoundByTheTimeOutAndLateResultsAreIgnored) {
  Promise<int> late;
  // The first attempt shares its state with the local promise, so it can still be answered after
  // its time-out.
  action_.answers = {[late] { return late.future(); }, hang()};
  const Future<int> result = run({.label = "sale.pull", .maxAttempts = 2, .timeout = 8s});
  loop_.advance(7999ms);
  EXPECT_EQ(action_.calls.size(), 1u);
  loop_.advance(1ms);  // attempt 1 times out, back-off of 125 ms follows
  // Arrives at 8000 ms, when attempt 1 is already given up. If it were accepted, the call would
  // end with 99 instead of the second time-out, due at 8125 + 8000 = 16125 ms.
  late.setValue(99);
  loop_.advance(125ms);
  ASSERT_EQ(action_.calls.size(), 2u);
  EXPECT_EQ(action_.calls[1], 8125ms);
  loop_.advance(8s);
  EXPECT_EQ(failureOf(result), "TimeoutException after sale.pull 8000ms");
  ASSERT_EQ(retryLines().size(), 1u);
  EXPECT_EQ(retryLines()[0], "sale.pull retry 1/2 after 250ms: TimeoutException after sale.pull 8000ms");
}

// With no attempt left there is nothing to announce, so the time-out goes straight to the caller.
TEST_F(CloudRetryTest, SingleAttemptTimeOutFailsAtOnceWithoutLogLine) {
  action_.answers = {hang()};
  const Future<int> result = run({.label = "sale.push", .maxAttempts = 1, .timeout = 5s});
  loop_.advance(5s);
  EXPECT_EQ(failureOf(result), "TimeoutException after sale.push 5000ms");
  EXPECT_TRUE(logger_.lines().empty());
}

TEST_F(CloudRetryTest, NoAttemptsMeansTheLabelFailed) {
  // The clock isn't moved: the call fails at once, and its text is built from the default label,
  // "cloud".
  const Future<int> result = run({.maxAttempts = 0});
  EXPECT_EQ(failureOf(result), "cloud failed");
  EXPECT_TRUE(action_.calls.empty());
}

TEST_F(CloudRetryTest, DeviceOnlyShopIsRefusedBeforeAndAfterTheAttempt) {
  scope_.installForNewAccount("0891234567").get();
  const Future<int> refused = run({.storeId = "0891234567"});
  EXPECT_EQ(failureOf(refused), "ร้านนี้ยังใช้บนเครื่องนี้ กรุณายืนยันเจ้าของร้านก่อนใช้บริการคลาวด์");
  EXPECT_TRUE(action_.calls.empty());

  // A shop that becomes device-only while its call runs gets no result.
  Promise<int> answer;
  action_.answers = {[answer] { return answer.future(); }};
  // The attempt has already begun when the shop is installed as device-only, so the check made
  // before it can't catch this; the one after the answer does.
  const Future<int> during = run({.storeId = "0612345678"});
  scope_.installForNewAccount("0612345678").get();
  answer.setValue(1);
  EXPECT_EQ(failureOf(during), "ร้านนี้ยังใช้บนเครื่องนี้ กรุณายืนยันเจ้าของร้านก่อนใช้บริการคลาวด์");
}

TEST_F(CloudRetryTest, LogLinesCarryNoTokensOrAddresses) {
  // The token and the whole address, query included, are replaced in the log line, while the code
  // and the words between them stay readable.
  action_.answers = {failWith("unavailable", "Bearer abc.def at https://fs.example/v1?key=AIzaXYZ"), succeedWith(1)};
  run({.label = "x"});
  loop_.advance(1s);
  ASSERT_EQ(retryLines().size(), 1u);
  EXPECT_EQ(retryLines()[0], "x retry 1/3 after 250ms: [cloud/unavailable] [TOKEN] at [URL]");
}

TEST_F(CloudRetryTest, VoidActionsAndRetriedReadsJoinTheRunningRead) {
  int reads = 0;
  Promise<int> slow;
  // The time-out ends the attempt but not the read beneath it. Attempt 2 therefore starts no
  // second read, and the value 8 answers the call with reads still at 1.
  PendingCloudRead<int> read([&reads, slow] {
    ++reads;
    return slow.future();
  });
  const Future<int> result = retry_.call([&read] { return read.call(); }, {.timeout = 1s});
  loop_.advance(1s);     // attempt 1 times out
  loop_.advance(125ms);  // attempt 2 joins the read still running
  slow.setValue(8);
  EXPECT_EQ(result.get(), 8);
  EXPECT_EQ(reads, 1);

  int calls = 0;
  const Future<void> done = retry_.call(
      [&calls] {
        ++calls;
        return Future<void>::done();
      },
      {});
  EXPECT_TRUE(done.isDone());
  EXPECT_FALSE(done.hasError());
  EXPECT_EQ(calls, 1);
}

TEST_F(CloudRetryTest, RetriesRealCloudFailures) {
  EmbeddedCloudStore store(loop_);
  EmbeddedCloudClient client(store);
  // One fault is queued, so the first get fails and the second reaches the store. A document that
  // isn't there is a successful read with exists false, not an error to retry.
  client.faults().failNext(1, "unavailable");
  const DocumentPath path = CollectionPath("shopProfiles").doc("0612345678");
  // Client and path are captured by reference and used again by the retry, so both must outlive
  // the whole call and not just its first attempt.
  const Future<DocumentSnapshot> snapshot =
      retry_.call([&client, &path] { return client.documents().get(path); }, {.label = "shopProfile.pull"});
  loop_.advance(1s);
  ASSERT_TRUE(snapshot.isDone());
  ASSERT_FALSE(snapshot.hasError());
  EXPECT_FALSE(snapshot.get().exists);
  EXPECT_EQ(retryLines().size(), 1u);
}

}  // namespace
}  // namespace tamberlo
