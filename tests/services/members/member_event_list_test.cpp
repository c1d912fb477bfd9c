#include "services/members/member_event_list.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "domain/models/members/member_balance_event.hpp"

namespace tamberlo {
namespace {

MemberPointsEvent pointsEvent(const std::string& id, int64_t after, const std::string& memberId = "m_1") {
  MemberPointsEvent e;
  e.id = id;
  e.memberId = memberId;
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

using Points = MemberEventList<MemberPointsEvent>;

std::vector<std::string> idsOf(const std::vector<Points::Shared>& events) {
  std::vector<std::string> ids;
  std::transform(events.begin(), events.end(), std::back_inserter(ids), [](const auto& e) { return e->id; });
  return ids;
}

// The member's events as a walk of the whole list finds them.
std::vector<std::string> walked(const Points& list, const std::string& memberId) {
  std::vector<std::string> ids;
  for (const MemberPointsEvent& e : list) {
    if (e.memberId == memberId) ids.push_back(e.id);
  }
  return ids;
}

// Six events of three members, newest first.
Points::Events sixEvents() {
  Points::Events events;
  for (int i = 6; i >= 1; --i) {
    events.push_back(std::make_shared<const MemberPointsEvent>(
        pointsEvent("pe_" + std::to_string(i), i, "m_" + std::to_string(i % 3))));
  }
  return events;
}

// A member's events from the gathering are those a walk finds, in the
// list's order, also after events are put in front or replaced there, on
// the list and on a copy that shares the gathering.
TEST(MemberEventList, FindsAMembersEventsAsAWalkDoes) {
  struct Case {
    const char* name;
    std::function<void(Points&)> change;
    bool stillIndexed;
  };
  const std::vector<Case> cases = {
      {"unchanged", [](Points&) {}, true},
      {"one put in front", [](Points& l) { l.pushFront(pointsEvent("pe_7", 7, "m_1")); }, true},
      {"front copies replaced by the stored ones",
       [](Points& l) {
         l.pushFront(pointsEvent("pe_7", 7, "m_1"));
         l.pushFront(pointsEvent("pe_8", 8, "m_2"));
         l.replaceFront(2, {std::make_shared<const MemberPointsEvent>(pointsEvent("pe_8", 8, "m_2")),
                            std::make_shared<const MemberPointsEvent>(pointsEvent("pe_9", 9, "m_0")),
                            std::make_shared<const MemberPointsEvent>(pointsEvent("pe_7", 7, "m_1"))});
       },
       true},
      {"gathered events replaced",
       [](Points& l) {
         l.pushFront(pointsEvent("pe_7", 7, "m_1"));
         l.replaceFront(3, {std::make_shared<const MemberPointsEvent>(pointsEvent("pe_8", 8, "m_0"))});
       },
       false},
  };
  for (const Case& c : cases) {
    Points list = Points::indexed(sixEvents());
    const Points before = list;
    c.change(list);
    EXPECT_EQ(list.isIndexed(), c.stillIndexed) << c.name;
    for (const std::string member : {"m_0", "m_1", "m_2", "m_none"}) {
      EXPECT_EQ(idsOf(list.eventsOf(member)), walked(list, member)) << c.name << " " << member;
      EXPECT_EQ(idsOf(before.eventsOf(member)), walked(before, member)) << c.name << " copy " << member;
    }
  }
  EXPECT_EQ(idsOf(Points::indexed(sixEvents()).eventsOf("m_1")), (std::vector<std::string>{"pe_4", "pe_1"}));
  EXPECT_EQ(idsOf(Points(sixEvents()).eventsOf("m_1")), (std::vector<std::string>{"pe_4", "pe_1"}));
  EXPECT_EQ(Points::indexed(sixEvents()), Points(sixEvents()));
}

}  // namespace
}  // namespace tamberlo
