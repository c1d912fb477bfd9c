#pragma once

#include <string>

#include "domain/models/shop/shop_settings.hpp"

namespace tamberlo {

struct CustomerDisplaySnapshot;

// The money block the display prints under the lines. Nothing is rounded
// here; the display formats the amounts.
struct CustomerDisplayMoney {
  double subtotal = 0;
  double vatAmount = 0;
  std::string vatLabel;
  double netTotal = 0;

  // VAT charged on `amount` by the shop's rule, or none when VAT is off or
  // its rate is not above 0.
  static CustomerDisplayMoney fromShop(const ShopSettings& shop, double amount);
  // The snapshot's own block when it carries one, else fromShop of the
  // amount due after promotions.
  static CustomerDisplayMoney resolve(const CustomerDisplaySnapshot& snapshot, const ShopSettings& shop);

  bool operator==(const CustomerDisplayMoney&) const = default;
};

// "ภาษีมูลค่าเพิ่ม 7%": the rate as a whole percentage.
std::string vatRateLabel(double vatRate);

}  // namespace tamberlo
