#pragma once

#include <deque>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "domain/models/members/member.hpp"
#include "domain/models/members/member_balance_event.hpp"
#include "platform/time/date_time.hpp"

namespace tamberlo {

// A copy of what the member store holds for one shop's cloud steps: the
// shop's members and deletions entry, and the whole histories (events never
// change once held, so they are shared). Nothing in it is shared with the
// store's own state, so a worker thread may read it.
struct MemberHeldRows {
  template <class Event>
  using History = std::deque<std::shared_ptr<const Event>>;

  std::vector<Member> members;
  nlohmann::ordered_json deletions;   // the shop's deletions entry, or null
  History<MemberPointsEvent> points;  // every shop, in the store's order
  History<MemberCreditEvent> credit;
  // The store's change count the copy was taken at.
  uint64_t version = 0;
};

// One shop's members in the order of forStore: by name (or phone)
// lower-cased, equal names by id, so they keep one order on every device.
std::string memberSortKey(const Member& member);
void sortShopMembers(std::vector<Member>& members);
// Whether `a` comes before `b` in that order.
bool shopMemberBefore(const Member& a, const Member& b);

// The shop's payload for its member document; empty when it has no
// members and no events.
nlohmann::ordered_json memberShopPayload(const std::string& code, MemberHeldRows rows);

// What merging a cloud payload into one shop's held rows changes.
struct MemberMergePlan {
  template <class Event>
  struct Events {
    MemberHeldRows::History<Event> history;  // the whole history as the merge leaves it
    // Events the shop did not hold, with the rows to store for them.
    std::vector<std::pair<std::shared_ptr<const Event>, nlohmann::ordered_json>> added;
  };

  nlohmann::ordered_json deletions;  // the shop's new deletions entry
  std::vector<std::string> removed;  // held members the cloud merged away
  std::vector<Member> stored;        // members whose row changes
  Events<MemberPointsEvent> points;
  Events<MemberCreditEvent> credit;
  int count = 0;         // the shop's members in the merged payload
  bool lacking = false;  // the cloud still lacks something held here
};

// Pure: merges `payload` (the cloud's) with the held rows as the store's
// merge does. `confirmed`: the payload is what the cloud stored from this
// till. Throws as mergeMemberCloudPayload does.
MemberMergePlan planMemberMerge(const std::string& code, const nlohmann::ordered_json& payload,
                                const MemberHeldRows& held, bool confirmed, DateTime now);

}  // namespace tamberlo
