#pragma once

#include <functional>
#include <optional>

#include "domain/models/staff/staff_permission.hpp"
#include "domain/models/staff/store_session.hpp"

class QWidget;

namespace tamberlo {

// The checks a settings page runs right before it changes something, bound
// to the session, the owner flag and the rights: each reads them at the
// moment of the call, and a refusal is told on the page given.
struct SettingChecks {
  // The signed-in staff member is the shop owner and, given a session, still
  // the same staff member of the same shop.
  std::function<bool(const std::optional<StoreSession>& session)> isCurrentOwner;
  // As above; when refused, a notice on `context` while it is still shown.
  std::function<bool(const QWidget* context, const std::optional<StoreSession>& session)> allowOwner;
  // The current rights hold `permission`; when not, a notice naming it.
  std::function<bool(const QWidget* context, StaffPermission permission)> allowStaff;
};

}  // namespace tamberlo
