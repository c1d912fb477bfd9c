#pragma once

#include <functional>
#include <optional>
#include <string>

#include "domain/models/members/member.hpp"
#include "platform/async/future.hpp"
#include "platform/async/scheduler.hpp"

class QWidget;

namespace tamberlo {

class TillProviders;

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
Future<std::optional<Member>> openMemberPicker(QWidget* context, TillProviders& hub, Scheduler& scheduler,
                                               MemberPickerOptions options = {});

}  // namespace tamberlo
