/*
 * Checks a per-member index of an event list against a plain filter of that list. Each case fills
 * a list, updates a fresh index, changes the list in one way, updates the index again and compares
 * the two answers for four members.
 */
#include "services/catalog/member_history_index.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "domain/models/member_balance_event.hpp"

namespace tamberlo {
namespace {

using Points = MemberEventList<MemberPointsEvent>;

MemberPointsEvent changeOf(const std::string& id, const std::string& memberId) {
  MemberPointsEvent e;
  e.id = id;
  e.memberId = memberId;
  return e;
}

std::vector<std::string> indexed(const MemberHistoryIndex<MemberPointsEvent>& index, const std::string& memberId) {
  std::vector<std::string> ids;
  for (const auto& event : index.of(memberId)) ids.push_back(event->id);
  return ids;
}

// The reference answer: slow but simple, and in list order, so the comparison checks order as well
// as membership.
std::vector<std::string> filtered(const Points& list, const std::string& memberId) {
  std::vector<std::string> ids;
  for (const MemberPointsEvent& event : list) {
    if (event.memberId == memberId) ids.push_back(event.id);
  }
  return ids;
}

// After every kind of change a holder makes, the index answers what a
// filter of the whole list answers, for each member and one never seen.
TEST(MemberHistoryIndex, FollowsEachChangeOfTheListAsAFilterWould) {
  const std::vector<std::pair<const char*, std::function<void(Points&)>>> changes = {
      {"added in front", [](Points& l) { l.pushFront(changeOf("e9", "m_b")); }},
      {"two replaced by three",
       [](Points& l) {
         // Takes the place of e7 and e6, so m_b and m_a each lose an event, m_a gains two and m_c
         // appears for the first time.
         Points::Events fresh{std::make_shared<const MemberPointsEvent>(changeOf("n1", "m_c")),
                              std::make_shared<const MemberPointsEvent>(changeOf("n2", "m_a")),
                              std::make_shared<const MemberPointsEvent>(changeOf("n3", "m_a"))};
         l.replaceFront(2, fresh);
       }},
      {"front removed", [](Points& l) { l.replaceFront(3, {}); }},
      {"listed anew with equal events",
       [](Points& l) {
         // Equal values in new objects: none of the pointers the index took from the old list are
         // in the new one.
         Points::Events copies;
         for (const MemberPointsEvent& e : l) copies.push_back(std::make_shared<const MemberPointsEvent>(e));
         l = Points(copies);
       }},
      {"emptied", [](Points& l) { l = Points(); }},
  };
  for (const auto& [name, change] : changes) {
    SCOPED_TRACE(name);
    Points list;
    // Pushed in front, so the list runs from e7 down to e0; e0, e3 and e6 belong to m_a and the
    // other five to m_b.
    for (int i = 0; i < 8; ++i) list.pushFront(changeOf("e" + std::to_string(i), i % 3 == 0 ? "m_a" : "m_b"));
    MemberHistoryIndex<MemberPointsEvent> index;
    // The first update matters: it makes the second one start from a filled index, so stale
    // entries would show.
    index.update(list);
    change(list);
    index.update(list);
    for (const std::string member : {"m_a", "m_b", "m_c", "m_none"}) {
      EXPECT_EQ(indexed(index, member), filtered(list, member)) << member;
    }
  }
}

}  // namespace
}  // namespace tamberlo
