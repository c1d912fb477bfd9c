#pragma once

#include <optional>

#include "domain/models/member.hpp"
#include "platform/async/future.hpp"
#include "platform/async/scheduler.hpp"

class QWidget;

namespace tamberlo {

class TillProviders;

struct MemberPickerOptions {
  // Takes the phone number the customer types on the customer display.
  bool listenCustomerDisplay = false;
};

// Pushes the member form titled "สมาชิก": search the shop's members or
// register one. Completes with the chosen or registered member, or none
// when the form is closed.
Future<std::optional<Member>> openMemberPicker(QWidget* context, TillProviders& hub, Scheduler& scheduler,
                                               MemberPickerOptions options = {});

}  // namespace tamberlo
