/*
 * Works out what a cloud payload changes in one shop's held rows, without touching the store. The
 * held rows are first written as a payload of their own and merged with the cloud's; the merged
 * payload is then compared with the rows again, giving the members to drop, the members and events
 * to store, and whether the cloud must still be sent something. The code passed in must already be
 * in normalizePhone's form, since the events' own shop codes are normalised before they are
 * compared with it.
 */
#include "services/members/member_merge_plan.hpp"

#include <algorithm>
#include <tuple>
#include <unordered_map>
#include <unordered_set>

#include "domain/models/common/record_text.hpp"
#include "platform/time/clock.hpp"
#include "services/members/member_payload_fingerprint.hpp"
#include "services/members/member_payload_merge.hpp"
#include "services/shop_rules/shop_phone.hpp"

namespace tamberlo {
namespace {

using Json = nlohmann::ordered_json;

template <class Event>
std::vector<std::shared_ptr<const Event>> shopEvents(const MemberHeldRows::History<Event>& history,
                                                     const std::string& code) {
  std::vector<std::shared_ptr<const Event>> events;
  for (const auto& e : history) {
    if (normalizePhone(e->storeId) == code) events.push_back(e);
  }
  return events;
}

template <class Events>
Json eventsJson(const Events& events) {
  Json rows = Json::array();
  for (const auto& e : events) rows.push_back(e->toJson());
  return rows;
}

// The merged list of one kind laid over the held history: events the shop
// did not hold join it, and the whole history is sorted newest first again.
template <class Event>
MemberMergePlan::Events<Event> mergeEvents(const std::string& code, const MemberHeldRows::History<Event>& held,
                                           const Json& list, const Clock& clock, bool& lacking) {
  MemberMergePlan::Events<Event> out;
  // Without a merged list the held history stays whole, nothing is added and `lacking` keeps its
  // value.
  if (!list.is_array()) {
    out.history = held;
    return out;
  }
  std::vector<std::shared_ptr<const Event>> shop;
  std::unordered_set<std::string> heldIds;
  for (const auto& e : held) {
    if (normalizePhone(e->storeId) == code) {
      heldIds.insert(e->id);
      shop.push_back(e);
    } else {
      out.history.push_back(e);
    }
  }
  std::unordered_set<std::string> noted;
  for (const Json& element : list) {
    if (!element.is_object()) continue;
    try {
      Json row = element;
      // The shop code is set before parsing, so a row that writes it otherwise, or not at all,
      // still lands in this shop.
      row["storeId"] = code;
      Event event = Event::fromJson(row, clock);
      // Noted before the duplicate check, so an event held here and also listed counts as known to
      // the cloud. A row that fails to parse is not noted, and a held event with its id then sets
      // `lacking`.
      if (!event.id.empty()) noted.insert(event.id);
      if (!heldIds.insert(event.id).second) continue;
      auto added = std::make_shared<const Event>(std::move(event));
      out.added.emplace_back(added, added->toJson());
      shop.push_back(std::move(added));
    } catch (const std::exception&) {
    }
  }
  // This must run before the shop's pointers are moved out below, as it reads the events through
  // them.
  for (const auto& e : shop) {
    if (!noted.contains(e->id)) lacking = true;
  }
  out.history.insert(out.history.end(), std::make_move_iterator(shop.begin()), std::make_move_iterator(shop.end()));
  // The sort is stable, so at equal times other shops' events stay ahead of this shop's, and held
  // ones ahead of those just added.
  std::stable_sort(out.history.begin(), out.history.end(),
                   [](const auto& a, const auto& b) { return b->createdAt.isBefore(a->createdAt); });
  return out;
}

}  // namespace

// A name that is set wins even when it is empty; the phone serves only when there is no name.
std::string memberSortKey(const Member& m) { return asciiLowerCase(m.name ? *m.name : m.phone); }

bool shopMemberBefore(const Member& a, const Member& b) {
  const std::string keyA = memberSortKey(a);
  const std::string keyB = memberSortKey(b);
  return keyA != keyB ? keyA < keyB : a.id < b.id;
}

void sortShopMembers(std::vector<Member>& members) {
  // Each key is built once here rather than at every comparison. The entries point at the ids
  // inside `members`, so no member may move until the sort is done.
  std::vector<std::tuple<std::string, const std::string*, size_t>> order;
  order.reserve(members.size());
  for (size_t i = 0; i < members.size(); ++i) order.emplace_back(memberSortKey(members[i]), &members[i].id, i);
  std::sort(order.begin(), order.end(), [](const auto& a, const auto& b) {
    return std::get<0>(a) != std::get<0>(b) ? std::get<0>(a) < std::get<0>(b) : *std::get<1>(a) < *std::get<1>(b);
  });
  std::vector<Member> sorted;
  sorted.reserve(members.size());
  for (const auto& entry : order) sorted.push_back(std::move(members[std::get<2>(entry)]));
  members = std::move(sorted);
}

// Takes the rows by value because it reorders the members. Deletions alone do not make a payload:
// with no members and no events the answer is an empty object.
Json memberShopPayload(const std::string& code, MemberHeldRows rows) {
  const auto points = shopEvents(rows.points, code);
  const auto credit = shopEvents(rows.credit, code);
  if (rows.members.empty() && points.empty() && credit.empty()) return Json::object();
  sortShopMembers(rows.members);
  Json members = Json::array();
  Json memberIds = Json::array();
  for (const Member& member : rows.members) {
    members.push_back(member.toJson());
    memberIds.push_back(member.id);
  }
  Json payload;
  payload["members"] = std::move(members);
  payload["memberIds"] = std::move(memberIds);
  if (rows.deletions.is_object()) {
    for (const auto& [key, value] : rows.deletions.items()) payload[key] = value;
  }
  payload["pointsHistory"] = eventsJson(points);
  payload["creditHistory"] = eventsJson(credit);
  return payload;
}

MemberMergePlan planMemberMerge(const std::string& code, const Json& payload, const MemberHeldRows& held,
                                bool confirmed, DateTime now) {
  const Json merged = mergeMemberCloudPayload(code, payload, memberShopPayload(code, held));
  MemberMergePlan plan;
  // `merged` is const, so looking up a key adds nothing: the merge has to have set each key read
  // here and below.
  plan.deletions = Json{{"deletedMemberIds", merged["deletedMemberIds"]}, {"memberAliases", merged["memberAliases"]}};

  const Json& deletedIds = plan.deletions["deletedMemberIds"];
  // These pointers lead into `held.members`, which must stay unchanged until the plan is made.
  std::unordered_map<std::string, const Member*> kept;
  for (const Member& member : held.members) {
    const bool deleted =
        std::any_of(deletedIds.begin(), deletedIds.end(), [&](const Json& id) { return id == member.id; });
    if (deleted) {
      plan.removed.push_back(member.id);
    } else {
      kept.emplace(member.id, &member);
    }
  }

  // Differing fingerprints mean the merge holds something other than what the cloud sent; a mere
  // change of order does not count.
  const bool changed = memberPayloadFingerprint(merged) != memberPayloadFingerprint(payload);
  std::unordered_set<std::string> notedMembers;
  std::unordered_map<std::string, size_t> storedAt;
  for (const Json& element : merged["members"]) {
    if (!element.is_object()) continue;
    try {
      Json row = element;
      row["storeId"] = code;
      Member member = Member::fromJson(row);
      if (member.id.empty()) continue;
      // Noted before the equality check, so unchanged members are counted too, and an id listed
      // twice counts once.
      notedMembers.insert(member.id);
      // A member stored earlier in this merge is the one held by now.
      const Member* current = nullptr;
      if (auto at = storedAt.find(member.id); at != storedAt.end()) {
        current = &plan.stored[at->second];
      } else if (auto found = kept.find(member.id); found != kept.end()) {
        current = found->second;
      }
      const bool synced = confirmed || current == nullptr || current->cloudSynced;
      // Stays unsynced only if the held member was unsynced, the payload is not confirmed and the
      // merge differs from it. With the same member and `changed` false, the cloud already has all
      // of it, so it becomes synced.
      member.cloudSynced = synced || !changed;
      if (current != nullptr && *current == member) continue;
      if (auto at = storedAt.find(member.id); at != storedAt.end()) {
        // A repeated id replaces its earlier entry, leaving one row per member to store.
        plan.stored[at->second] = std::move(member);
      } else {
        storedAt.emplace(member.id, plan.stored.size());
        plan.stored.push_back(std::move(member));
      }
    } catch (const std::exception&) {
    }
  }

  plan.lacking = changed;
  const FixedClock clock(now);
  // Both calls can set `lacking` but never clear it, so a difference found above stands.
  plan.points = mergeEvents(code, held.points, merged["pointsHistory"], clock, plan.lacking);
  plan.credit = mergeEvents(code, held.credit, merged["creditHistory"], clock, plan.lacking);
  for (const auto& [id, member] : kept) {
    if (!notedMembers.contains(id)) plan.lacking = true;
  }
  plan.count = static_cast<int>(notedMembers.size());
  return plan;
}

}  // namespace tamberlo
