#pragma once

#include <vector>

#include "domain/models/sale/sale.hpp"
#include "domain/models/shop/shop_settings.hpp"

namespace tamberlo {

// A stored bill corrected to edited lines and a bill discount, priced by the
// till's own rules with the shop's current settings: subtotal, total (never
// below 0), VAT, change; marked for upload. Everything else stays.
Sale recalcBill(const Sale& bill, const std::vector<CartLine>& lines, double billDiscount,
                const ShopSettings& settings);

}  // namespace tamberlo
