/*
 * Changes the till's shared members, their balance histories, the service requests and the
 * session. A balance change runs in a fixed order: find the member, clamp the new balance, replace
 * the member in the list, put an event at the head of the history, then hand both to the member
 * store. Screens therefore see the change without waiting for the store. The balance functions
 * return none when there is no session or the member is unknown.
 */
#include "features/hub/till_cart/till_state_operations.hpp"

#include <cmath>

#include "core/error_text.hpp"
#include "domain/models/common/record_text.hpp"
#include "platform/uuid/uuid.hpp"

namespace tamberlo {
namespace {

// Balances are doubles, so they are compared with a margin: 10.00005 against 10 counts as
// unchanged.
constexpr double kCreditTolerance = 0.0001;

// Started without waiting: the store reports its own failures.
void storeMember(TillStateAccess& till, const Member& member, std::optional<MemberPointsEvent> points,
                 std::optional<MemberCreditEvent> credit) {
  // An exception thrown while the write is being started is swallowed, since the lists in memory
  // have already changed and the caller still needs its result.
  try {
    till.memberStore().upsertMember(member, std::move(points), std::move(credit));
  } catch (const std::exception&) {
  }
}

// The member's place in the till's list, or none.
std::optional<size_t> placeOf(const std::vector<Member>& members, const std::string& memberId) {
  // Gives an index into the list as it stands now; use it before anything adds, removes or
  // reorders members.
  auto found = std::find_if(members.begin(), members.end(), [&](const Member& m) { return m.id == memberId; });
  if (found == members.end()) return std::nullopt;
  return static_cast<size_t>(found - members.begin());
}

// Lists are changed in place: a shop's members and a year of its history
// are too many to copy at every sale.
void putMember(StateHolder<std::vector<Member>>& holder, size_t at, const Member& member) {
  holder.modify([&](std::vector<Member>& members) {
    // The result tells the holder whether the list changed; an equal member leaves it untouched.
    // `at` must come from placeOf on the same list.
    if (members[at] == member) return false;
    members[at] = member;
    return true;
  });
}

template <class Event>
void putFirst(StateHolder<MemberEventList<Event>>& holder, const Event& event) {
  holder.modify([&](MemberEventList<Event>& history) {
    history.pushFront(event);
    return true;
  });
}

}  // namespace

std::optional<Member> adjustMemberPoints(TillStateAccess& till, const std::string& memberId, int64_t newPoints,
                                         const std::string& reason, const std::string& source,
                                         std::optional<DateTime> at, bool setFirstTxnAt) {
  TillSharedState& hub = till.shared;
  const auto& session = hub.sessionProvider.value();
  if (!session) return std::nullopt;
  const std::optional<size_t> place = placeOf(hub.membersProvider.value(), memberId);
  if (!place) return std::nullopt;
  // A copy, not a reference: putMember overwrites this slot, and the event below still needs the
  // old points.
  const Member current = hub.membersProvider.value()[*place];
  // With 3 points held, a new value of -5 becomes 0 and the event records 3 to 0.
  const int64_t points = std::max<int64_t>(0, newPoints);
  const DateTime eventAt = at.value_or(till.clock.now());
  const auto why = memberBalanceReason(reason);
  // Equal points alone do not end the call. A reason still has to be recorded, and a given time or
  // setFirstTxnAt may still have to change the member's dates.
  if (points == current.points && !why && !setFirstTxnAt && !at) return current;

  Member updated = current.copyWith({.points = points});
  // setFirstTxnAt overwrites an existing first date, while `at` alone fills only an empty one. The
  // created date is filled in only for a member that has neither date.
  if (setFirstTxnAt || (!current.firstTxnAt && at)) {
    updated = updated.copyWith({.firstTxnAt = eventAt});
  } else if (!current.firstTxnAt && !current.createdAt) {
    updated = updated.copyWith({.createdAt = eventAt});
  }
  putMember(hub.membersProvider, *place, updated);

  std::optional<MemberPointsEvent> event;
  // A reason without a change of points still makes an event, with the same balance before and
  // after. With neither, the member is stored without one.
  if (points != current.points || why) {
    event =
        memberBalanceEvent<MemberPointsEvent>("pe_", updated, *session, eventAt, current.points, points, why, source);
    putFirst(hub.memberPointsHistoryProvider, *event);
  }
  storeMember(till, updated, event, std::nullopt);
  try {
    // Either cart callback may be unset. An exception from them is swallowed because the new
    // balance is already in place and must still be returned.
    if (till.cart.memberId && till.cart.memberId() == memberId && till.cart.setMember) till.cart.setMember(updated);
  } catch (const std::exception&) {
  }
  return updated;
}

// Takes the new data from `changed`, not from the shared list. If the cart's member appears there
// twice, the later entry is the one that stays.
void followCartMember(const TillCartAccess& cart, const std::vector<Member>& changed) {
  try {
    const std::optional<std::string> cartMember = cart.memberId ? cart.memberId() : std::nullopt;
    if (!cartMember || !cart.setMember) return;
    for (const Member& member : changed) {
      if (member.id == *cartMember) cart.setMember(member);
    }
  } catch (const std::exception&) {
  }
}

// Follows the same steps as the points, but leaves the member's dates alone and does not call the
// cart's setMember. Past the tolerance check an event is written in every case.
std::optional<Member> adjustMemberCredit(TillStateAccess& till, const std::string& memberId, double newCredit,
                                         const std::string& reason, const std::string& source) {
  TillSharedState& hub = till.shared;
  const auto& session = hub.sessionProvider.value();
  if (!session) return std::nullopt;
  const std::optional<size_t> place = placeOf(hub.membersProvider.value(), memberId);
  if (!place) return std::nullopt;
  const Member current = hub.membersProvider.value()[*place];
  // With 50 baht held, a new value of -20 becomes 0 and the event records 50 to 0.
  const double credit = std::max(0.0, newCredit);
  const DateTime now = till.clock.now();
  const auto why = memberBalanceReason(reason);
  if (std::abs(credit - current.creditBalance) < kCreditTolerance && !why) return current;

  const Member updated = current.copyWith({.creditBalance = credit});
  putMember(hub.membersProvider, *place, updated);
  const auto event =
      memberBalanceEvent<MemberCreditEvent>("ce_", updated, *session, now, current.creditBalance, credit, why, source);
  putFirst(hub.memberCreditHistoryProvider, event);
  storeMember(till, updated, std::nullopt, event);
  return updated;
}

// Returns the member as stored, after withBarcode and with a created date, which may differ from
// the argument. A member with the same id is replaced whole, and no balance event is written even
// if the balances differ.
Member upsertMember(TillStateAccess& till, Member member) {
  TillSharedState& hub = till.shared;
  Member stored = member.withBarcode();
  if (!stored.createdAt) stored = stored.copyWith({.createdAt = till.clock.now()});
  if (const auto place = placeOf(hub.membersProvider.value(), stored.id)) {
    putMember(hub.membersProvider, *place, stored);
  } else {
    hub.membersProvider.modify([&](std::vector<Member>& members) {
      members.push_back(stored);
      return true;
    });
  }
  storeMember(till, stored, std::nullopt, std::nullopt);
  return stored;
}

void appendServiceRequest(TillStateAccess& till, const ServiceRequestRecord& record) {
  TillSharedState& hub = till.shared;
  // The list is rebuilt with the new record first, and each older record is checked for expiry on
  // the way, so expired personal data is cleared when the next request arrives.
  std::vector<ServiceRequestRecord> requests{record};
  for (const auto& older : hub.serviceRequestsProvider.value()) {
    requests.push_back(older.piiExpired(till.clock) ? older.clearedPii() : older);
  }
  hub.serviceRequestsProvider.set(std::move(requests));

  ServiceContact contact;
  contact.storeId = record.storeId;
  contact.kind = record.kind;
  contact.updatedAt = record.createdAt;
  contact.customerName = record.customerName;
  contact.nationalId = record.nationalId;
  contact.phone = record.phone;
  contact.bankName = record.bankName;
  contact.accountNo = record.accountNo;
  contact.accountName = record.accountName;
  contact.billRef = record.billRef;
  // Only the logger is captured, because the write may finish after `till` is gone; the logger
  // itself must live until then.
  Logger& logger = till.logger;
  till.serviceContacts().remember(contact).onComplete([&logger](const Future<ServiceContact>& done) {
    if (done.hasError()) logger.debug("service contact remember failed: " + errorText(done.exception()));
  });
}

void signOutShop(TillStateAccess& till) {
  // The cart is cleared while the session is still set. The stored session is removed last, and
  // its result is not waited for.
  if (till.cart.clearCart) till.cart.clearCart();
  till.shared.sessionProvider.set(std::nullopt);
  till.shared.catalog.catalogReadyProvider.set(false);
  if (till.clearShopSession) till.clearShopSession();
}

}  // namespace tamberlo
