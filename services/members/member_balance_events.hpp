#pragma once

#include <optional>
#include <string>

#include "domain/models/members/member.hpp"
#include "domain/models/members/member_balance_event.hpp"
#include "domain/models/staff/store_session.hpp"
#include "platform/time/date_time.hpp"
#include "platform/uuid/uuid.hpp"

namespace tamberlo {

// A change of a member's balance as the till records it: `prefix` and a new
// UUID as its id, the session's shop and staff.
template <class Event>
Event memberBalanceEvent(const char* prefix, const Member& member, const StoreSession& session, const DateTime& at,
                         decltype(Event::before) before, decltype(Event::after) after,
                         const std::optional<std::string>& reason, const std::string& source) {
  Event event;
  event.id = prefix + newUuidV4();
  event.memberId = member.id;
  event.storeId = session.storeId;
  event.before = before;
  event.after = after;
  event.createdAt = at;
  event.reason = reason;
  event.staffId = session.staffId;
  event.staffName = session.staffName;
  event.source = source;
  return event;
}

// The trimmed reason; none when blank.
std::optional<std::string> memberBalanceReason(const std::string& reason);

// The points event of a change of `member`'s balance (the member as it is
// after the change), as setting a member's points records it.
MemberPointsEvent memberPointsEventOf(const Member& member, const StoreSession& session, const DateTime& at,
                                      int64_t before, int64_t after, const std::string& reason,
                                      const std::string& source);

}  // namespace tamberlo
