#pragma once

#include <optional>

#include "core/router/redirect_state.hpp"
#include "domain/models/staff/staff_permission.hpp"
#include "domain/models/staff/store_session.hpp"
#include "platform/state/state_holder.hpp"

namespace tamberlo {

// The shared state the router follows; whoever owns the holders (the
// provider hub, or the composition root until there is one) hands them in.
struct RouterInputs {
  StateHolder<std::optional<StoreSession>>& session;
  StateHolder<StaffPermissionSet>& staffPermissions;
  StateHolder<bool>& catalogReady;

  RedirectState snapshot() const { return {session.value(), staffPermissions.value(), catalogReady.value()}; }
};

}  // namespace tamberlo
