/*
 * Prices a stored bill again from edited lines and a bill discount and returns the outcome as a
 * new copy.
 */
#include "features/till/history/bill_recalc.hpp"

#include <algorithm>

#include "services/sale/cart_vat.hpp"

namespace tamberlo {

Sale recalcBill(const Sale& bill, const std::vector<CartLine>& lines, double billDiscount,
                const ShopSettings& settings) {
  double subtotal = 0;
  for (const CartLine& line : lines) subtotal += line.lineAmount();
  const double total = std::max(0.0, subtotal - billDiscount);
  double paid = 0;
  for (const PaymentSplit& payment : bill.payments) paid += payment.amount;
  // With lines worth 100, a discount of 30 and 100 paid, total is 70 and change 30. A discount of
  // 120 gives total 0 and change 100.
  return bill.copyWith({.lines = lines,
                        .subtotal = subtotal,
                        .discount = billDiscount,
                        .vatAmount = cartVatForSale(lines, settings, billDiscount),
                        .total = total,
                        .change = std::max(0.0, paid - total),
                        .cloudSynced = false});
}

}  // namespace tamberlo
