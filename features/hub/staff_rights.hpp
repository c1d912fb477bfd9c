#pragma once

#include <optional>

#include "domain/models/staff/staff_permission.hpp"
#include "domain/models/staff/store_session.hpp"
#include "services/staff/staff_store.hpp"

namespace tamberlo {

// The rights of the signed-in staff member. The shop's roster decides when
// it holds the member; a session is trusted on its own only while no roster
// on this device could contradict it (the shop's roster is unknown and no
// other shop's roster holds the id).
StaffPermissionSet staffPermissionsOf(const std::optional<StoreSession>& session, const StaffStore& staff);
bool isShopOwnerOf(const std::optional<StoreSession>& session, const StaffStore& staff);

}  // namespace tamberlo
