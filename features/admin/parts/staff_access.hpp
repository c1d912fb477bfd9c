#pragma once

#include <optional>

#include "domain/models/staff/staff_permission.hpp"
#include "domain/models/staff/store_session.hpp"
#include "platform/state/state_holder.hpp"

namespace tamberlo {

// The signed-in staff member as the back office checks them: the session,
// and the rights and owner flag that follow it and the staff store.
struct StaffAccess {
  StateHolder<std::optional<StoreSession>>& session;
  StateHolder<StaffPermissionSet>& permissions;
  StateHolder<bool>& isShopOwner;

  bool may(StaffPermission permission) const { return permissions.value().contains(permission); }
};

}  // namespace tamberlo
