/*
 * Turns a cart and the shop's settings into the amounts the summary shows; `vatLabel` then words
 * the VAT line from the percentage that `of` rounded.
 */
#include "features/till/page/till_cart_panel_figures.hpp"

#include <algorithm>
#include <cmath>

namespace tamberlo {

TillCartPanelFigures TillCartPanelFigures::of(const CartState& cart, const ShopSettings& settings, bool wholesaleMode,
                                              double deliveryFee) {
  TillCartPanelFigures f;
  const bool dirty = cart.totalsDirty;
  f.subtotal = dirty ? cart.subtotalHint : cart.coalescedSubtotal;
  f.discount = dirty ? 0 : cart.coalescedDiscount;
  f.total = cart.displayTotal();
  double vatable = 0;
  for (const auto& line : cart.lines) {
    f.listSubtotal += line.listPrice.value_or(line.unitPrice) * line.qty;
    if (!line.vatExempt) vatable += line.unitPrice * line.qty - line.discount;
  }
  f.wholesaleSavings = wholesaleMode ? std::max(0.0, f.listSubtotal - f.subtotal) : 0;
  f.vatBase = std::max(0.0, vatable - (dirty ? cart.cartDiscount : cart.coalescedDiscount));
  const double r = settings.vatRate;
  // VAT inside the price is taken out by r / (1 + r): at 7% a base of 107 holds 7. On top of the
  // price, a base of 100 gains 7.
  if (settings.vatEnabled) f.vat = settings.pricesIncludeVat ? f.vatBase * r / (1 + r) : f.vatBase * r;
  // Halves away from zero, as std::round does.
  f.vatPercent = static_cast<int>(std::round(r * 100));
  const bool vatOnTop = settings.vatEnabled && !settings.pricesIncludeVat;
  // VAT already inside the prices is part of `total`, so only VAT on top is added here; adding
  // both would count it twice.
  f.netTotal = f.total + (vatOnTop ? f.vat : 0) + deliveryFee;
  return f;
}

std::string TillCartPanelFigures::vatLabel(const ShopSettings& settings) const {
  if (!settings.vatEnabled) return "VAT";
  const std::string percent = std::to_string(vatPercent) + "%";
  return settings.pricesIncludeVat ? "VAT ที่รวมในราคา " + percent : "VAT " + percent;
}

}  // namespace tamberlo
