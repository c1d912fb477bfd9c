#include "features/auth/auth_context.hpp"

#include "features/hub/till_cart/till_controller.hpp"

namespace tamberlo {

void resetTillForDemo(AuthContext& context, const std::string& demoId) {
  TillProviders& hub = context.hub;
  hub.saleQueueProvider().discardExpiredDemo(demoId);
  hub.heldBillsProvider().clearExpiredDemo(demoId);
  hub.tillCartProvider().clearCart({.playSound = false, .withGrace = false});
  resetTillShelf(context);
}

void resetTillShelf(AuthContext& context) {
  TillProviders& hub = context.hub;
  ShelfState& shelf = context.shelf;
  shelf.categoryOrderIdsProvider.set({});
  shelf.shelfOrderByKeyProvider.set({});
  shelf.shelfQueryProvider.set("");
  hub.wholesaleModeProvider.set(false);
  shelf.shelfArrangeModeProvider.set(false);
  shelf.shelfCategoryProvider.set("home");
}

}  // namespace tamberlo
