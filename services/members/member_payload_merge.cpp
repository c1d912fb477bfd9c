/*
 * Merges a remote and a local member payload of one shop into a single payload, and separately
 * works out a lower bound for the merged size. Both sides are first read into rows by id; the
 * events are then united, with the remote copy kept where both sides have the id, and grouped by
 * member. A member that is not deleted takes one side's row as its base, and events absent from
 * that side's own list are replayed on its balances. The merge keeps no state between calls, and
 * an error thrown for one row or member abandons the whole merge.
 */
#include "services/members/member_payload_merge.hpp"

#include <cmath>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "core/shell_errors.hpp"
#include "domain/models/common/json_error.hpp"
#include "domain/models/common/json_read.hpp"
#include "domain/models/common/money.hpp"
#include "domain/models/members/member.hpp"
#include "platform/async/insertion_ordered_map.hpp"
#include "platform/time/date_time.hpp"
#include "platform/time/format_error.hpp"

namespace tamberlo {
namespace {

using Json = nlohmann::ordered_json;
using Rows = InsertionOrderedMap<Json>;

// The rows of one list of a payload by id; rows of another shop are left out.
Rows readRows(const Json& payload, std::string_view key, std::string_view storeId) {
  Rows rows;
  // A payload that is no object, or whose list is missing or null, counts as empty, so a merge can
  // run with nothing on one side.
  if (!payload.is_object()) return rows;
  auto found = payload.find(key);
  if (found == payload.end() || found->is_null()) return rows;
  if (!found->is_array()) throw FormatError("รูปแบบข้อมูลสมาชิก " + std::string(key) + " ไม่ถูกต้อง");
  rows.reserve(found->size());
  for (const Json& element : *found) {
    if (!element.is_object()) throw FormatError("รูปแบบรายการ " + std::string(key) + " ไม่ถูกต้อง");
    auto store = element.find("storeId");
    // A row with a missing or null storeId is taken as this shop's own. A storeId that is not
    // text, such as a number, leaves the row out without an error.
    if (store != element.end() && !store->is_null() && !(store->is_string() && *store == storeId)) continue;
    auto idValue = element.find("id");
    std::string id;
    if (idValue != element.end() && !idValue->is_null()) {
      // A numeric id becomes its JSON text, so 7 on one side and "7" on the other meet as the same
      // row.
      id = idValue->is_string() ? idValue->get<std::string>() : idValue->dump();
    }
    if (id.empty()) throw FormatError("รายการ " + std::string(key) + " ไม่มีรหัส");
    Json row = element;
    // Rows that came without a shop code carry one from here on into the merged lists.
    row["storeId"] = storeId;
    rows.assign(id, std::move(row));
  }
  return rows;
}

// A number field, or `fallback` when absent; anything else is a type error.
double numberField(const Json& row, const char* key) {
  auto value = row.find(key);
  // Missing and null both count as 0, so an event with no "before" adds its whole "after" in a
  // replay.
  if (value == row.end() || value->is_null()) return 0;
  if (!value->is_number()) throw JsonTypeError(std::string(key) + " is not a number");
  return value->get<double>();
}

int64_t wholeField(const Json& row, const char* key) {
  auto whole = json::wholeInt64(numberField(row, key));
  if (!whole) throw JsonTypeError(std::string(key) + " does not fit an integer");
  return *whole;
}

std::optional<DateTime> updatedAtOf(const Json* row) {
  if (!row) return std::nullopt;
  auto value = row->find("updatedAt");
  if (value == row->end() || !value->is_string()) return std::nullopt;
  return DateTime::tryParse(value->get<std::string>());
}

// A side that stands alone wins. With both present, the local row needs a readable updatedAt that
// is later than the remote one, or a remote row without a readable one. On equal times isBefore is
// false, so the remote row wins.
bool localWins(const Json* local, const Json* remote) {
  if (!local) return false;
  if (!remote) return true;
  auto localTime = updatedAtOf(local);
  if (!localTime) return false;
  auto remoteTime = updatedAtOf(remote);
  return !remoteTime || remoteTime->isBefore(*localTime);
}

// Remote rows laid over local ones: local ids first, then remote-only ids.
Rows allEvents(Rows local, const Rows& remote) {
  for (const auto& [id, row] : remote) local.assign(id, row);
  return local;
}

std::vector<std::string> deletedIdsOf(const Json& remote) {
  std::vector<std::string> ids;
  if (!remote.is_object()) return ids;
  auto found = remote.find("deletedMemberIds");
  if (found == remote.end() || found->is_null()) return ids;
  if (!found->is_array()) throw JsonTypeError("deletedMemberIds is not a list");
  // Repeats are dropped while the order of first appearance stays: a, b, a gives a, b.
  std::unordered_set<std::string> seen;
  for (const Json& id : *found) {
    if (!id.is_string()) throw JsonTypeError("deletedMemberIds holds a value that is not text");
    if (seen.insert(id.get<std::string>()).second) ids.push_back(id.get<std::string>());
  }
  return ids;
}

Json aliasesOf(const Json& remote) {
  if (!remote.is_object()) return Json::object();
  auto found = remote.find("memberAliases");
  if (found == remote.end() || found->is_null()) return Json::object();
  if (!found->is_object()) throw JsonTypeError("memberAliases is not a map");
  return *found;
}

// The hashes are united rather than taken from the winning row, since a card registered on the
// losing side would otherwise drop out of the member. Remote hashes come first, repeats are kept
// once, and entries that are not text are left out.
Json unitedHashes(const Json* remote, const Json* local) {
  Json hashes = Json::array();
  std::unordered_set<std::string> seen;
  for (const Json* row : {remote, local}) {
    if (!row) continue;
    auto found = row->find("pointCardHashes");
    if (found == row->end() || !found->is_array()) continue;
    for (const Json& hash : *found) {
      if (hash.is_string() && seen.insert(hash.get<std::string>()).second) hashes.push_back(hash);
    }
  }
  return hashes;
}

// Credit is held in whole satang so that adding many changes cannot build up floating-point error.
struct Balance {
  int64_t points = 0;
  int64_t creditSatang = 0;
};

// The events of each member, by id, so a replay reads only its own.
using EventsByMember = std::unordered_map<std::string, std::vector<std::pair<const std::string*, const Json*>>>;

// The groups point into `events`, which must outlive them and stay unchanged. An event whose
// memberId is missing or not text joins no group and so changes no balance, though it still
// reaches the merged list.
EventsByMember byMember(const Rows& events) {
  EventsByMember grouped;
  for (const auto& [id, event] : events) {
    auto memberId = event.find("memberId");
    if (memberId != event.end() && memberId->is_string()) {
      grouped[memberId->get<std::string>()].emplace_back(&id, &event);
    }
  }
  return grouped;
}

template <class Replay>
void replay(const EventsByMember& events, const std::string& memberId, const Rows& winnerEvents, Replay add) {
  auto found = events.find(memberId);
  if (found == events.end()) return;
  for (const auto& [id, event] : found->second) {
    // An event listed on the winner's own side is already counted in the winner's balance; adding
    // it again would count it twice.
    if (!winnerEvents.contains(*id)) add(*event);
  }
}

// Starts from the winner's stored balances and adds the difference of each unseen event, not its
// "after" value. With a winner at 120 points and an unseen event going from 100 to 130, the result
// is 120 + 30 = 150. For credit, 10.10 to 15.35 baht adds 1535 - 1010 = 525 satang.
Balance replayedBalance(const std::string& memberId, const Json& winner, const Rows& winnerPoints,
                        const Rows& winnerCredit, const EventsByMember& allPoints, const EventsByMember& allCredit) {
  Balance balance{wholeField(winner, "points"), bahtToSatang(numberField(winner, "creditBalance"))};
  replay(allPoints, memberId, winnerPoints,
         [&](const Json& event) { balance.points += wholeField(event, "after") - wholeField(event, "before"); });
  replay(allCredit, memberId, winnerCredit, [&](const Json& event) {
    balance.creditSatang += bahtToSatang(numberField(event, "after")) - bahtToSatang(numberField(event, "before"));
  });
  // Checked after both replays, so a balance may dip below zero between events as long as the end
  // result does not.
  if (balance.points < 0 || balance.creditSatang < 0) throw StateError(kMemberBalanceConflictMessage);
  return balance;
}

Json listOf(const Rows& rows) {
  Json list = Json::array();
  for (const auto& [id, row] : rows) list.push_back(row);
  return list;
}

}  // namespace

// Counts the frame's 21 characters plus both texts. A 10-character shop code with the id "p1" adds
// 21 + 10 + 2 = 33, and bytes() takes off one comma to give 32, below the 34 bytes the row takes
// with its id in quotes.
void MergedEventsBytesAtLeast::add(std::string_view storeId, std::string_view id) {
  // {"id":…,"storeId":"…"} and the comma after it; a remote row of the
  // same id may write the id as a number, so only its text counts.
  constexpr std::string_view kFrame = R"({"id":,"storeId":""},)";
  if (id.empty()) return;  // a row without id is no event of a payload
  ++events_;
  bytes_ += kFrame.size() + storeId.size() + id.size();
}

// Applies the same shop and id rules as readRows but skips malformed rows instead of throwing,
// which can only lower the bound.
size_t mergedMemberPayloadBytesAtLeast(std::string_view storeId, const Json& local) {
  if (!local.is_object()) return 0;
  size_t bytes = 0;
  for (const char* key : {"pointsHistory", "creditHistory"}) {
    auto list = local.find(key);
    if (list == local.end() || !list->is_array()) continue;
    // One set per list, because the merge keeps an id once per list; counting a repeat would push
    // the bound above the real size.
    std::unordered_set<std::string> ids;
    MergedEventsBytesAtLeast events;
    for (const Json& element : *list) {
      if (!element.is_object()) continue;
      auto store = element.find("storeId");
      if (store != element.end() && !store->is_null() && !(store->is_string() && *store == storeId)) continue;
      auto idValue = element.find("id");
      if (idValue == element.end() || idValue->is_null()) continue;
      std::string id = idValue->is_string() ? idValue->get<std::string>() : idValue->dump();
      if (ids.insert(id).second) events.add(storeId, id);
    }
    bytes += events.bytes();
  }
  return bytes;
}

Json mergeMemberCloudPayload(std::string_view storeId, const Json& remote, const Json& local) {
  const Rows remoteMembers = readRows(remote, "members", storeId);
  const Rows localMembers = readRows(local, "members", storeId);
  const Rows remotePoints = readRows(remote, "pointsHistory", storeId);
  const Rows localPoints = readRows(local, "pointsHistory", storeId);
  const Rows remoteCredit = readRows(remote, "creditHistory", storeId);
  const Rows localCredit = readRows(local, "creditHistory", storeId);

  const std::vector<std::string> deletedIds = deletedIdsOf(remote);
  const std::unordered_set<std::string> deleted(deletedIds.begin(), deletedIds.end());
  // The local rows are read a second time because allEvents consumes its first argument, while
  // localPoints must stay as it was to tell which events a local winner has already seen.
  const Rows allPoints = allEvents(readRows(local, "pointsHistory", storeId), remotePoints);
  const Rows allCredit = allEvents(readRows(local, "creditHistory", storeId), remoteCredit);
  const EventsByMember pointsByMember = byMember(allPoints);
  const EventsByMember creditByMember = byMember(allCredit);

  // Remote members keep their order and local-only ones follow, which fixes the order of the
  // merged members.
  std::vector<std::string> ids;
  for (const auto& [id, row] : remoteMembers) ids.push_back(id);
  for (const auto& [id, row] : localMembers) {
    if (!remoteMembers.contains(id)) ids.push_back(id);
  }

  Json members = Json::array();
  Json memberIds = Json::array();
  for (const std::string& id : ids) {
    // Only the member row is dropped here; the events of a deleted member stay in the merged
    // histories.
    if (deleted.contains(id)) continue;
    const Json* remoteRow = remoteMembers.find(id);
    const Json* localRow = localMembers.find(id);
    const bool local = localWins(localRow, remoteRow);
    // The id came from one of the two sides, and localWins returns true when the remote row is
    // missing, so the chosen pointer is not null.
    const Json& winner = local ? *localRow : *remoteRow;
    const Balance balance = replayedBalance(id, winner, local ? localPoints : remotePoints,
                                            local ? localCredit : remoteCredit, pointsByMember, creditByMember);
    Json row = winner;
    row["pointCardHashes"] = unitedHashes(remoteRow, localRow);
    row["points"] = balance.points;
    row["creditBalance"] = satangToBaht(balance.creditSatang);
    row["cloudSynced"] = true;
    // The round trip through Member makes the row take the model's own form, and memberIds takes
    // the id from that form so the two lists agree.
    Json normalised = Member::fromJson(row).toJson();
    memberIds.push_back(normalised["id"]);
    members.push_back(std::move(normalised));
  }

  Json merged;
  merged["members"] = std::move(members);
  merged["memberIds"] = std::move(memberIds);
  merged["deletedMemberIds"] = deletedIds;
  merged["memberAliases"] = aliasesOf(remote);
  merged["pointsHistory"] = listOf(allPoints);
  merged["creditHistory"] = listOf(allCredit);
  return merged;
}

}  // namespace tamberlo
