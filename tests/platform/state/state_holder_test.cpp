/*
 * Checks a value holder that tells its listeners about changes, by recording what each callback
 * was given and comparing the record at the end. Values go in through set, replace, update or
 * modify: set and replace are judged by equality with the held value, modify by what its callback
 * returns. A Subscription has to stay alive for as long as calls are expected, and the tests end
 * it by cancel, by resetting the optional around it, or after the holder itself is gone.
 */
#include "platform/state/state_holder.hpp"

#include <gtest/gtest.h>

#include <optional>

namespace tamberlo {
namespace {

TEST(StateHolder, NotifiesAfterAChangeAndNotForAnEqualValue) {
  StateHolder<std::string> holder("a");
  std::vector<std::string> seen;
  auto subscription = holder.listen([&](const std::string& value) {
    EXPECT_EQ(holder.value(), value);  // already replaced when told
    seen.push_back(value);
  });
  holder.set("a");
  holder.set("b");
  holder.set("b");
  // The callback gets the held "b" and its result "bc" becomes the new value, told once like a
  // set.
  holder.update([](const std::string& v) { return v + "c"; });
  EXPECT_EQ(seen, (std::vector<std::string>{"b", "bc"}));

  subscription.cancel();
  holder.set("d");
  EXPECT_EQ(seen.size(), 2u);
  EXPECT_EQ(holder.listenerCount(), 0u);
}

TEST(StateHolder, ReplaceHandsBackTheValueItReplaced) {
  StateHolder<std::vector<int>> holder(std::vector<int>{1});
  std::vector<std::vector<int>> seen;
  auto subscription = holder.listen([&](const std::vector<int>& value) { seen.push_back(value); });
  EXPECT_EQ(holder.replace({1, 2}), (std::vector<int>{1}));
  EXPECT_EQ(holder.replace({1, 2}), (std::vector<int>{1, 2}));  // equal: nothing replaced, nobody told
  EXPECT_EQ(holder.value(), (std::vector<int>{1, 2}));
  EXPECT_EQ(seen, (std::vector<std::vector<int>>{{1, 2}}));
}

TEST(StateHolder, ModifyChangesInPlaceAndTellsOnlyOfAChange) {
  StateHolder<std::vector<int>> holder(std::vector<int>{1, 2});
  // The address of the vector's buffer, taken before modify, tells a change in place from a copy
  // put back; assigning v[1] does not reallocate.
  const int* storage = holder.value().data();
  std::vector<std::vector<int>> seen;
  auto subscription = holder.listen([&](const std::vector<int>& value) { seen.push_back(value); });
  holder.modify([](std::vector<int>& v) {
    v[1] = 3;
    return true;
  });
  holder.modify([](std::vector<int>&) { return false; });
  EXPECT_EQ(holder.value().data(), storage);  // the value held, not a copy
  EXPECT_EQ(seen, (std::vector<std::vector<int>>{{1, 3}}));
}

TEST(StateHolder, ListenersMayUnsubscribeWhileBeingTold) {
  StateHolder<int> holder(0);
  std::vector<std::string> calls;
  // Declared before the callbacks that capture them, so that a callback can reset its own
  // subscription or another's.
  std::optional<Subscription> first, second, third;
  first = holder.listen([&](int v) {
    calls.push_back("first " + std::to_string(v));
    first.reset();  // ends itself
  });
  second = holder.listen([&](int v) {
    calls.push_back("second " + std::to_string(v));
    third.reset();  // ends a listener not yet told: it is not told
  });
  third = holder.listen([&](int v) { calls.push_back("third " + std::to_string(v)); });

  holder.set(1);
  holder.set(2);
  EXPECT_EQ(calls, (std::vector<std::string>{"first 1", "second 1", "second 2"}));
  EXPECT_EQ(holder.listenerCount(), 1u);
}

TEST(StateHolder, ASetDuringNotificationLeavesEveryoneWithTheNewestValue) {
  StateHolder<int> holder(0);
  std::vector<int> lastSeen(2, -1);
  auto clamp = holder.listen([&](int v) {
    lastSeen[0] = v;
    if (v > 10) holder.set(10);
  });
  auto view = holder.listen([&](int v) { lastSeen[1] = v; });
  holder.set(50);
  EXPECT_EQ(holder.value(), 10);
  // The view ends at 10 whether it was told 50 first or not; only a late 50 after the nested set
  // would break this.
  EXPECT_EQ(lastSeen, (std::vector<int>{10, 10}));
}

TEST(StateHolder, SubscriptionOutlivingTheHolderIsHarmless) {
  Subscription subscription;
  {
    StateHolder<int> holder(0);
    subscription = holder.listen([](int) {});
  }
  subscription.cancel();
  EXPECT_FALSE(subscription.active());
}

}  // namespace
}  // namespace tamberlo
