/*
 * Puts the till back to a fresh start: the demo path discards expired demo sales and held bills,
 * empties the cart silently, then shares the shelf reset, which also switches wholesale pricing
 * off.
 */
#include "features/auth/auth_context.hpp"

namespace tamberlo {

void resetTillForDemo(AuthContext& context, const std::string& demoId) {
  context.stores.sales().discardExpiredDemo(demoId);
  context.stores.heldBills().clearExpiredDemo(demoId);
  context.stores.cart().clearCart({.playSound = false, .withGrace = false});
  resetTillShelf(context);
}

void resetTillShelf(AuthContext& context) {
  ShelfState& shelf = context.shelf;
  shelf.categoryOrderIdsProvider.set({});
  shelf.shelfOrderByKeyProvider.set({});
  shelf.shelfQueryProvider.set("");
  context.shared.wholesaleModeProvider.set(false);
  shelf.shelfArrangeModeProvider.set(false);
  shelf.shelfCategoryProvider.set("home");
}

}  // namespace tamberlo
