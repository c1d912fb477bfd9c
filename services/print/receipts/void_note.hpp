#pragma once

#include <string>

#include "domain/models/sale/sale.hpp"
#include "domain/models/shop/shop_settings.hpp"
#include "services/print/slips/slip_canvas.hpp"

namespace tamberlo {

// The note of a voided bill: what it was and why it was cancelled. No logo,
// QR or coupon; it is not a receipt.
void writeVoidNote(SlipCanvas& canvas, const std::string& copyLabel, const Sale& sale, const ShopSettings& settings,
                   const std::string& shopName);

}  // namespace tamberlo
