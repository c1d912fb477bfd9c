#pragma once

#include <optional>

#include "domain/models/staff/staff_permission.hpp"
#include "domain/models/staff/store_session.hpp"

namespace tamberlo {

// What the router's redirect reads: the signed-in session, the staff
// member's permissions and whether the shop's catalogue is loaded.
struct RedirectState {
  std::optional<StoreSession> session;
  StaffPermissionSet permissions;
  bool catalogReady = false;
};

}  // namespace tamberlo
