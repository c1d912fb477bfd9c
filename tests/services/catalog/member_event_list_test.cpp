#include "services/catalog/member_event_list.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "domain/models/member_balance_event.hpp"

namespace tamberlo {
namespace {

MemberPointsEvent pointsEvent(const std::string& id, int64_t after) {
  MemberPointsEvent e;
  e.id = id;
  e.memberId = "m_1";
  e.storeId = "0812223333";
  e.before = after - 1;
  e.after = after;
  return e;
}

std::vector<std::string> idsOf(const MemberEventList<MemberPointsEvent>& list) {
  std::vector<std::string> ids;
  std::transform(list.begin(), list.end(), std::back_inserter(ids), [](const auto& e) { return e.id; });
  return ids;
}

// A copy shares the events, and an event added in front of one list is
// not in the other: the till's list may grow while the store's stays.
TEST(MemberEventList, AddsInFrontWithoutChangingACopy) {
  MemberEventList<MemberPointsEvent> list;
  list.pushFront(pointsEvent("pe_a", 1));
  list.pushFront(pointsEvent("pe_b", 2));
  const MemberEventList<MemberPointsEvent> copy = list;
  list.pushFront(pointsEvent("pe_c", 3));

  EXPECT_EQ(idsOf(list), (std::vector<std::string>{"pe_c", "pe_b", "pe_a"}));
  EXPECT_EQ(list[0].after, 3);
  EXPECT_EQ(list.front().id, "pe_c");
  EXPECT_EQ(idsOf(copy), (std::vector<std::string>{"pe_b", "pe_a"}));
  EXPECT_EQ(&copy[0], &list[1]);
}

// Lists are equal by their events' values, whether or not they share them.
TEST(MemberEventList, ComparesByValue) {
  MemberEventList<MemberPointsEvent> a, b;
  for (auto* list : {&a, &b}) {
    list->pushFront(pointsEvent("pe_a", 1));
    list->pushFront(pointsEvent("pe_b", 2));
  }
  EXPECT_EQ(a, b);
  MemberEventList<MemberPointsEvent> shared = a;
  EXPECT_EQ(shared, a);

  b.pushFront(pointsEvent("pe_c", 3));
  EXPECT_NE(a, b);
  a.pushFront(pointsEvent("pe_c", 4));
  EXPECT_NE(a, b);
}

}  // namespace
}  // namespace tamberlo
