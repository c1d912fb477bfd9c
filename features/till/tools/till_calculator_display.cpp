/*
 * Turns the calculator's state or the cart into a snapshot for the customer display; both paths
 * hand their amount over twice, as the hint and to withShopMoney.
 */
#include "features/till/tools/till_calculator_display.hpp"

namespace tamberlo {

CustomerDisplaySnapshot tillCalculatorSnapshot(const TillCalculatorState& state, const ShopSettings& settings) {
  const double value = state.displayValue();
  CustomerDisplaySnapshot snapshot{.mode = CustomerDisplayMode::calculator, .totalHint = value};
  // Without an expression, as after "C", the message keeps its default.
  if (!state.expression().empty()) snapshot.message = state.expression();
  snapshot.shopName = settings.shopName;
  return snapshot.withShopMoney(settings, value);
}

CustomerDisplaySnapshot tillCalculatorRestoreSnapshot(const CartState& cart, const ShopSettings& settings) {
  // The idle view carries a total of 0 and gets no lines.
  if (cart.isEmpty()) {
    const CustomerDisplaySnapshot idle{
        .mode = CustomerDisplayMode::idle, .totalHint = 0, .shopName = settings.shopName};
    return idle.withShopMoney(settings, 0);
  }
  // The cart's display total keeps the promotion discounts and never goes
  // below 0, unlike the quick subtotal less the bill discount.
  const double total = cart.displayTotal();
  CustomerDisplaySnapshot snapshot{
      .mode = CustomerDisplayMode::cart, .totalHint = total, .shopName = settings.shopName};
  snapshot.lines.reserve(cart.lines.size());
  // The lines keep the cart's order.
  for (const auto& line : cart.lines) snapshot.lines.push_back(CustomerDisplayLine::fromCart(line));
  return snapshot.withShopMoney(settings, total);
}

}  // namespace tamberlo
