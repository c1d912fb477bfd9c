#pragma once

#include "app/shop_services_composition.hpp"
#include "features/hub/till_cart/till_controller.hpp"
#include "features/hub/till_cart/till_state_operations.hpp"

namespace tamberlo {

// The till's own access: the cart of the composition's till controller, its
// clock and logger, no session removal. The member and contact stores are
// made at their first write.
inline TillStateAccess tillStateAccessOf(ShopServicesComposition& hub) {
  TillController& till = hub.tillCartProvider();
  return TillStateAccess{
      .shared = hub,
      .memberStore = [&hub]() -> MemberStore& { return hub.memberStoreProvider(); },
      .serviceContacts = [&hub]() -> ServiceContactStore& { return hub.serviceContactStoreProvider(); },
      .cart = {.memberId = [&till] { return till.state().memberId; },
               .setMember =
                   [&till](const Member& m) {
                     till.setMember({.id = m.id, .name = m.name, .phone = m.phone, .points = m.points});
                   }},
      .clock = hub.clock(),
      .logger = hub.logger(),
      .clearShopSession = nullptr};
}

}  // namespace tamberlo
