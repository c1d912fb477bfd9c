/*
 * Checks the VAT amount worked out for a cart from its lines, the shop's VAT settings and a bill
 * discount. One table runs through a single loop, with small builders for goods, service fees and
 * settings at a 7% rate. Goods VAT is derived from the rate, while a fee brings its own VAT amount
 * per unit.
 */
#include "services/sale/cart_vat.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace tamberlo {
namespace {

// Taking VAT out of an inclusive price divides by 1.07, which is not exact in doubles, so exact
// equality would be fragile.
constexpr double kTolerance = 1e-9;

CartLine goods(double amount, bool exempt = false) {
  return CartLine{.lineId = "g", .productId = "p_goods", .unitPrice = amount, .qty = 1, .vatExempt = exempt};
}

// The VAT given is for one unit: 0.7 with a quantity of 2 must come out as 1.4.
CartLine fee(double price, double qty, std::optional<double> vat, bool exempt = false) {
  return CartLine{.lineId = "f",
                  .productId = "svc_fee_transfer",
                  .unitPrice = price,
                  .qty = qty,
                  .vatExempt = exempt,
                  .serviceVatAmount = vat};
}

ShopSettings vat(bool enabled, bool inclusive) {
  ShopSettings settings;
  settings.vatEnabled = enabled;
  settings.vatRate = 0.07;
  settings.pricesIncludeVat = inclusive;
  return settings;
}

TEST(CartVatForSale, FollowsTheShopsVatRule) {
  struct Case {
    const char* label;
    std::vector<CartLine> lines;
    ShopSettings settings;
    double discount;
    double expected;
  };
  const CartLine delivery{.lineId = "d", .productId = "_delivery", .unitPrice = 40, .qty = 1};
  const CartLine transfer{.lineId = "s", .productId = "svc_transfer", .unitPrice = 1000, .qty = 1};
  // An inclusive price of 107 holds 107 * 0.07 / 1.07 = 7. With an exempt 50 beside it, a discount
  // of 10 comes wholly off the 107, leaving a base of 97. In the mixed cart only the goods' 100 is
  // taxed, giving 7, and the fee adds its 1.31. The last case has a base of 60 * 2 - 13 = 107.
  const Case cases[] = {
      {"prices include VAT", {goods(107)}, vat(true, true), 0, 7},
      {"prices exclude VAT", {goods(100)}, vat(true, false), 0, 7},
      {"an exempt line; the whole discount off the VAT-able goods",
       {goods(50, true), goods(107)},
       vat(true, true),
       10,
       97 * 0.07 / 1.07},
      {"a discount larger than the cart", {goods(120)}, vat(true, true), 500, 0},
      {"VAT off still carries the fee's own VAT", {fee(20, 2, 0.7)}, vat(false, true), 0, 1.4},
      {"a shop service without fee VAT", {transfer}, vat(true, true), 0, 0},
      {"an exempt fee carries none", {fee(20, 1, 0.7, true)}, vat(false, true), 0, 0},
      {"fee VAT beside goods VAT; services never in the base",
       {goods(100), transfer, fee(20, 1, 1.31)},
       vat(true, false),
       0,
       7 + 1.31},
      {"the delivery line is never VAT-able", {goods(107), delivery}, vat(true, true), 0, 7},
      {"line discounts come off the base",
       {CartLine{.lineId = "g", .productId = "p", .unitPrice = 60, .qty = 2, .discount = 13}},
       vat(true, true),
       0,
       107 * 0.07 / 1.07},
  };
  for (const auto& c : cases) {
    EXPECT_NEAR(cartVatForSale(c.lines, c.settings, c.discount), c.expected, kTolerance) << c.label;
  }
}

}  // namespace
}  // namespace tamberlo
