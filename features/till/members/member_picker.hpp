#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "domain/models/members/member.hpp"
#include "domain/models/staff/store_session.hpp"
#include "platform/async/future.hpp"
#include "platform/async/scheduler.hpp"
#include "platform/state/state_holder.hpp"
#include "platform/time/clock.hpp"

class QWidget;

namespace tamberlo {

class MemberStore;

// What the member form reads and writes: the session, the published members
// and their store, the time, the loop, the write of a new member (which
// also refreshes the cart's member) and the customer display's phone reply.
struct MemberPickerSources {
  StateHolder<std::optional<StoreSession>>& session;
  StateHolder<std::vector<Member>>& members;
  MemberStore& store;
  Clock& clock;
  Scheduler& scheduler;
  std::function<Member(Member)> upsert;
  std::function<Future<std::optional<std::string>>()> displayPhoneReply;
};

struct MemberPickerOptions {
  // Takes the phone number the customer types on the customer display.
  bool listenCustomerDisplay = false;
  // The member's points, credit and history page, over the picker; each
  // row's trailing button opens it. Done once that page has closed.
  std::function<Future<void>(QWidget* context, std::string memberId)> pointsSheet;
  // The phone the customer typed, consumed; the customer display's by default.
  std::function<Future<std::optional<std::string>>()> phoneReplies;
};

// Pushes the member form titled "สมาชิก": search the shop's members or
// register one. Completes with the chosen or registered member, or none
// when the form is closed.
Future<std::optional<Member>> openMemberPicker(QWidget* context, const MemberPickerSources& sources,
                                               MemberPickerOptions options = {});

}  // namespace tamberlo
