#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "domain/models/common/record_hash.hpp"
#include "domain/models/sale/cart_line.hpp"

namespace tamberlo {

// The live cart at the till. It lives in memory only; the sale pipeline
// replaces it whole on every change.
struct CartState {
  std::vector<CartLine> lines;  // display order
  std::optional<std::string> memberId;
  std::optional<std::string> memberPhone;
  std::optional<std::string> memberName;
  std::optional<int64_t> memberPoints;
  double cartDiscount = 0;                // the cashier's discount on the whole bill, baht
  std::optional<std::string> couponCode;  // a receipt coupon to redeem on this bill
  double subtotalHint = 0;                // quick subtotal kept at every change of the lines
  double coalescedSubtotal = 0;           // of the last full re-pricing
  double coalescedDiscount = 0;           // bill discount plus promotions, last re-pricing
  double coalescedTotal = 0;
  double vatAmount = 0;
  bool totalsDirty = false;  // lines or discount changed since the last re-pricing

  // The one shared empty cart.
  static const CartState& initial();

  // A given member replaces its field. clearMember drops the four member
  // fields and clearCoupon the coupon code, whatever else is given.
  struct Patch {
    std::optional<std::vector<CartLine>> lines;
    std::optional<std::string> memberId;
    std::optional<std::string> memberPhone;
    std::optional<std::string> memberName;
    std::optional<int64_t> memberPoints;
    std::optional<double> cartDiscount;
    std::optional<std::string> couponCode;
    std::optional<double> subtotalHint;
    std::optional<double> coalescedSubtotal;
    std::optional<double> coalescedDiscount;
    std::optional<double> coalescedTotal;
    std::optional<double> vatAmount;
    std::optional<bool> totalsDirty;
    bool clearMember = false;
    bool clearCoupon = false;
  };
  CartState copyWith(const Patch& patch) const;

  bool isEmpty() const { return lines.empty(); }
  // Each line's qty rounded to a whole number, halves away from zero.
  int64_t itemCount() const;
  // Line amounts of the goods lines.
  double goodsSubtotal() const;
  // Line amounts of the counter-service lines, fee lines included.
  double shopServiceTotal() const;
  bool hasShopService() const;
  bool isServiceOnly() const;
  // What screens show: the last re-priced total, or while dirty the quick
  // estimate less the bill discount, never below 0.
  double displayTotal() const;

  // coalescedSubtotal, coalescedDiscount and vatAmount take no part.
  bool operator==(const CartState& other) const;
  size_t hash() const;
};

}  // namespace tamberlo
