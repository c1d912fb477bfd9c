#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "domain/models/counter_services/service_request_record.hpp"
#include "domain/models/members/member.hpp"
#include "domain/models/members/member_balance_event.hpp"
#include "domain/models/staff/store_session.hpp"
#include "features/hub/till_shared_state.hpp"
#include "platform/async/future.hpp"
#include "platform/log/logger.hpp"
#include "platform/time/clock.hpp"
#include "services/members/member_balance_events.hpp"
#include "services/members/member_store.hpp"
#include "services/tax/service_contact_store.hpp"

namespace tamberlo {

// What these operations need of the till's cart. The till controller will
// give these; until it exists the caller passes them.
struct TillCartAccess {
  std::function<std::optional<std::string>()> memberId;
  // Shows the member's new balance in the cart and on the customer display.
  std::function<void(const Member&)> setMember;
  // Without grace and without sound.
  std::function<void()> clearCart;
};

// Everything a screen reaches the shared till state through.
struct TillStateAccess {
  TillSharedState& shared;
  // Reached at each write, so the stores are made only when first written.
  std::function<MemberStore&()> memberStore;
  std::function<ServiceContactStore&()> serviceContacts;
  TillCartAccess cart;
  Clock& clock;
  Logger& logger;
  // Removes the stored shop session.
  std::function<Future<void>()> clearShopSession;
};

// Sets a member's points to `newPoints` (not a delta; below 0 becomes 0)
// and records the change. None without a session or for an unknown member.
std::optional<Member> adjustMemberPoints(TillStateAccess& till, const std::string& memberId, int64_t newPoints,
                                         const std::string& reason, const std::string& source,
                                         std::optional<DateTime> at = std::nullopt, bool setFirstTxnAt = false);
// The cart's member chip follows the member of the cart among `changed`.
void followCartMember(const TillCartAccess& cart, const std::vector<Member>& changed);
// Sets a member's store credit in baht; changes under 0.0001 baht without a
// reason write nothing.
std::optional<Member> adjustMemberCredit(TillStateAccess& till, const std::string& memberId, double newCredit,
                                         const std::string& reason, const std::string& source);
// Inserts or replaces a member; no session is needed.
Member upsertMember(TillStateAccess& till, Member member);
// Records a counter-service request and remembers its customer; personal
// data of requests 730 days old or more is wiped.
void appendServiceRequest(TillStateAccess& till, const ServiceRequestRecord& record);
// Ends the shop session on this device.
void signOutShop(TillStateAccess& till);

}  // namespace tamberlo
