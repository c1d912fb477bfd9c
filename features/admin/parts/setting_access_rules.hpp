#pragma once

#include <optional>

#include "domain/models/staff/staff_permission.hpp"
#include "domain/models/staff/store_session.hpp"
#include "features/admin/parts/staff_access.hpp"

class QWidget;

namespace tamberlo {

// The checks a settings page runs right before it changes something. They
// read the session, owner flag and permissions at the moment of the call.

// The signed-in staff member is the shop owner and, given a session, still
// the same staff member of the same shop.
bool isCurrentShopOwner(const StaffAccess& access, const std::optional<StoreSession>& session);
// As above; when refused, a notice on `context` while it is still shown.
bool allowShopOwnerSetting(const StaffAccess& access, const QWidget* context,
                           const std::optional<StoreSession>& session);
// The current permissions hold `permission`; when not, a notice naming it.
bool allowStaffSetting(const StaffAccess& access, const QWidget* context, StaffPermission permission);

}  // namespace tamberlo
