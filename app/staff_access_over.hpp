#pragma once

#include "app/shop_services_composition.hpp"
#include "features/admin/parts/staff_access.hpp"

namespace tamberlo {

// The signed-in staff member's rights as the hub keeps them; reading them
// makes the hub's rights holders and staff store.
inline StaffAccess staffAccessOver(ShopServicesComposition& hub) {
  return {.session = hub.sessionProvider,
          .permissions = hub.staffPermissionsProvider(),
          .isShopOwner = hub.isShopOwnerProvider()};
}

}  // namespace tamberlo
