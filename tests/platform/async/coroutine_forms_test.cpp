// The coroutine forms that g++ 12 compiled wrongly: an await inside a
// condition, a lambda or temporary built inside the awaited expression, and
// arguments taken by value. Each waits on a future that is still pending and
// is resumed later by the scheduler, the case where the miscompiled code
// corrupted memory; under AddressSanitizer any such fault is a report.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/async/future.hpp"
#include "platform/async/manual_scheduler.hpp"

namespace tamberlo {
namespace {

using namespace std::chrono_literals;

Future<bool> answerLater(ManualScheduler& s, bool answer) {
  co_await delayFor(s, 50ms);
  co_return answer;
}

Future<std::string> applyLater(ManualScheduler& s, std::function<std::string(std::string)> f, std::string text) {
  co_await delayFor(s, 50ms);
  co_return f(text);
}

Future<std::string> awaitInCondition(ManualScheduler& s, bool answer) {
  if (co_await answerLater(s, answer)) co_return "yes";
  co_return "no";
}

Future<std::string> lambdaAndTemporaryInAwait(ManualScheduler& s, std::string suffix) {
  const std::string out = co_await applyLater(
      s, [suffix](std::string t) { return t + suffix; }, std::string("ยอด ") + "120");
  co_return out + (co_await answerLater(s, true) ? "!" : "?");
}

Future<size_t> byValueArguments(ManualScheduler& s, std::vector<std::string> lines, std::string label) {
  co_await delayFor(s, 50ms);
  lines.push_back(label);
  co_await delayFor(s, 50ms);
  co_return lines.size() + label.size();
}

TEST(CoroutineForms, AwaitInsideAConditionOnAPendingFuture) {
  ManualScheduler s;
  auto yes = awaitInCondition(s, true);
  auto no = awaitInCondition(s, false);
  EXPECT_FALSE(yes.isDone());
  s.advance(50ms);
  EXPECT_EQ(yes.get(), "yes");
  EXPECT_EQ(no.get(), "no");
}

TEST(CoroutineForms, LambdaAndTemporaryInsideTheAwaitedExpression) {
  ManualScheduler s;
  auto out = lambdaAndTemporaryInAwait(s, std::string(40, 'x'));
  s.advance(50ms);
  EXPECT_FALSE(out.isDone());
  s.advance(50ms);
  EXPECT_EQ(out.get(), "ยอด 120" + std::string(40, 'x') + "!");
}

TEST(CoroutineForms, ArgumentsTakenByValueLiveAcrossWaits) {
  ManualScheduler s;
  std::vector<std::string> lines(3, std::string(64, 'l'));
  auto count = byValueArguments(s, lines, std::string(32, 'k'));
  lines.clear();
  s.runUntilIdle();
  s.advance(100ms);
  EXPECT_EQ(count.get(), 4u + 32u);
}

}  // namespace
}  // namespace tamberlo
