/*
 * Turns the rows of a member file into changes to the shop's member list and carries them out.
 * Planning works on a copy of the list and returns the outcome as data, so it can run in the
 * background; the import then publishes that outcome to the shared state, tells the callback, and
 * last of all hands it to the store. The shared state therefore changes before the device has
 * answered, and a refused write comes back as text without taking the published list back.
 */
#include "services/members/member_import.hpp"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "core/error_text.hpp"
#include "domain/models/common/record_text.hpp"
#include "platform/async/background.hpp"
#include "platform/uuid/uuid.hpp"
#include "services/members/member_balance_events.hpp"
#include "services/members/member_store.hpp"

namespace tamberlo {
namespace {

constexpr const char* kMemberImportReason = "นำเข้าจากไฟล์ CSV";

Member importedMember(const StoreSession& session, const std::string& phone, const std::string& name, int64_t points,
                      const DateTime& now) {
  Member member;
  // The prefix and the first 8 characters of a UUID, 10 characters in all.
  member.id = "m_" + newUuidV4().substr(0, 8);
  member.storeId = session.storeId;
  member.phone = phone;
  if (!name.empty()) member.name = name;
  // A negative count from the file starts at 0, as an existing member's would.
  member.points = std::max<int64_t>(0, points);
  member.createdAt = now;
  return member;
}

// The member with the row's points, as setting a balance leaves it.
Member withImportedPoints(const Member& member, int64_t points, const DateTime& now) {
  Member next = member.copyWith({.points = std::max<int64_t>(0, points)});
  // A member with neither date gets one now; a date already there is kept.
  if (!member.firstTxnAt && !member.createdAt) next = next.copyWith({.createdAt = now});
  return next;
}

}  // namespace

MemberImportPlan planMemberImport(const std::vector<MemberCsvRow>& rows, std::vector<Member> members,
                                  const StoreSession& session, const DateTime& now) {
  MemberImportPlan plan;
  // Indexes, not pointers, because the list grows while rows are read and may move its members.
  std::unordered_map<std::string, size_t> byPhone;
  byPhone.reserve(members.size() + rows.size());
  // The first member of each phone, as a search from the front finds it.
  for (size_t at = 0; at < members.size(); ++at) byPhone.try_emplace(members[at].phone, at);
  std::vector<size_t> touched;
  std::unordered_set<size_t> seen;
  for (const MemberCsvRow& row : rows) {
    const std::string phone = trimWhitespace(row.phone);
    if (phone.empty()) continue;
    const auto found = byPhone.find(phone);
    if (found == byPhone.end()) {
      // A new member's starting points make no event. The phone goes into the map, so a later row
      // with it finds this member and counts as an update.
      members.push_back(importedMember(session, phone, row.name, row.points, now));
      byPhone.emplace(phone, members.size() - 1);
      if (seen.insert(members.size() - 1).second) touched.push_back(members.size() - 1);
      ++plan.added;
      continue;
    }
    Member& member = members[found->second];
    if (!row.name.empty()) member.name = row.name;
    if (row.points != member.points) {
      // Taken before the balance is replaced: at 30 points, a row of 50 gives an event from 30 to
      // 50, and a row of -5 one from 30 to 0.
      const int64_t before = member.points;
      member = withImportedPoints(member, row.points, now);
      plan.events.push_back(
          memberPointsEventOf(member, session, now, before, member.points, kMemberImportReason, "import"));
    }
    if (seen.insert(found->second).second) touched.push_back(found->second);
    ++plan.updated;
  }
  // Puts the changed members in list order: rows that touch 2, 0 and then a new 3 give 0, 2, 3.
  std::sort(touched.begin(), touched.end());
  plan.changed.reserve(touched.size());
  for (size_t at : touched) plan.changed.push_back(members[at]);
  plan.members = std::move(members);
  return plan;
}

std::string MemberImportResult::notice() const {
  if (!refusal.empty()) return "นำเข้าไม่สำเร็จ: " + refusal;
  return "นำเข้าแล้ว · ใหม่ " + std::to_string(added) + " · อัปเดต " + std::to_string(updated);
}

Future<MemberImportResult> MemberImport::run(StoreSession session,
                                             std::shared_ptr<const std::vector<MemberCsvRow>> rows) {
  // Taken before the first wait: the import runs on when its caller is gone.
  const MemberImportServices services = services_;
  // Shared back, not copied: a future hands out copies of its value.
  Future<std::shared_ptr<MemberImportPlan>> planning =
      runInBackground(services.scheduler, [rows = std::move(rows), members = services.members.value(),
                                           session = std::move(session), now = services.clock.now()]() mutable {
        return std::make_shared<MemberImportPlan>(planMemberImport(*rows, std::move(members), session, now));
      });
  const std::shared_ptr<MemberImportPlan> planned = co_await planning;
  MemberImportPlan& plan = *planned;
  const MemberImportResult result{.added = plan.added, .updated = plan.updated};
  services.members.set(std::move(plan.members));
  if (!plan.events.empty()) {
    services.pointsHistory.modify([&](MemberEventList<MemberPointsEvent>& history) {
      // The last row's event ends up in front, which keeps the history newest first.
      for (const MemberPointsEvent& event : plan.events) history.pushFront(event);
      return true;
    });
  }
  if (services.changed) {
    try {
      // Must come before the store call, which moves plan.changed away. A std::exception from the
      // callback is dropped so the write still happens.
      services.changed(plan.changed);
    } catch (const std::exception&) {
    }
  }
  std::exception_ptr refused;
  try {
    co_await services.store().upsertMembers(std::move(plan.changed), std::move(plan.events));
  } catch (...) {
    refused = std::current_exception();
  }
  // The counts stay at 0 beside a refusal; notice() then shows only the refusal.
  if (refused) co_return MemberImportResult{.refusal = errorText(refused)};
  co_return result;
}

}  // namespace tamberlo
