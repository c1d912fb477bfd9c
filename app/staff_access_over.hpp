#pragma once

#include "features/admin/parts/staff_access.hpp"
#include "features/hub/till_providers.hpp"

namespace tamberlo {

// The signed-in staff member's rights as the hub keeps them; reading them
// makes the hub's rights holders and staff store.
inline StaffAccess staffAccessOver(TillProviders& hub) {
  return {.session = hub.sessionProvider,
          .permissions = hub.staffPermissionsProvider(),
          .isShopOwner = hub.isShopOwnerProvider()};
}

}  // namespace tamberlo
