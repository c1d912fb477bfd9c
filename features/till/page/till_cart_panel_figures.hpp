#pragma once

#include <string>

#include "domain/models/sale/cart_state.hpp"
#include "domain/models/shop/shop_settings.hpp"

namespace tamberlo {

// The figures of the cart panel's summary, worked out at every build. While
// the cart is dirty (its re-pricing has not run on the last change) the
// quick subtotal stands and no promotion discount shows.
struct TillCartPanelFigures {
  double subtotal = 0;
  double discount = 0;
  double total = 0;
  double listSubtotal = 0;
  double wholesaleSavings = 0;
  double vatBase = 0;
  double vat = 0;
  int vatPercent = 0;
  double netTotal = 0;

  static TillCartPanelFigures of(const CartState& cart, const ShopSettings& settings, bool wholesaleMode,
                                 double deliveryFee);

  // "VAT ที่รวมในราคา 7%", "VAT 7%" or "VAT".
  std::string vatLabel(const ShopSettings& settings) const;
};

}  // namespace tamberlo
