/*
 * Builds the points event through the shared memberBalanceEvent template, after reducing the
 * reason to trimmed text or none.
 */
#include "services/members/member_balance_events.hpp"

#include "domain/models/common/record_text.hpp"

namespace tamberlo {

std::optional<std::string> memberBalanceReason(const std::string& reason) {
  std::string trimmed = trimWhitespace(reason);
  // A reason of spaces alone becomes nullopt, so a stored reason is never an empty string.
  return trimmed.empty() ? std::nullopt : std::optional<std::string>(std::move(trimmed));
}

MemberPointsEvent memberPointsEventOf(const Member& member, const StoreSession& session, const DateTime& at,
                                      int64_t before, int64_t after, const std::string& reason,
                                      const std::string& source) {
  // The `pe_` prefix goes before the new UUID in the event's id.
  return memberBalanceEvent<MemberPointsEvent>("pe_", member, session, at, before, after, memberBalanceReason(reason),
                                               source);
}

}  // namespace tamberlo
