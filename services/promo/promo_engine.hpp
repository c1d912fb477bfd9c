#pragma once

#include <span>
#include <string>
#include <vector>

#include "domain/models/promotions/promotion.hpp"
#include "domain/models/sale/cart_line.hpp"
#include "platform/time/clock.hpp"

namespace tamberlo {

// What the shop's promotions give a cart: one discount for the whole cart
// (baht, already within 0..goods subtotal) and the gift notes for the
// cashier, in the order the rules produced them.
struct PromoEvalResult {
  double discount = 0;
  std::vector<std::string> notes;

  bool operator==(const PromoEvalResult&) const = default;
};

// Prices the promotion rules that are active now against the cart. A rule
// counts the goods lines in its scope (Promotion::inScope). Every active rule
// adds its part on its own (rules stack, a line may count for several), and
// only the sum is bounded. It never changes the cart and keeps
// no state.
class PromoEngine {
 public:
  explicit PromoEngine(const Clock& clock) : clock_(clock) {}

  PromoEvalResult evaluate(std::span<const CartLine> lines, std::span<const Promotion> rules) const;

 private:
  const Clock& clock_;
};

}  // namespace tamberlo
