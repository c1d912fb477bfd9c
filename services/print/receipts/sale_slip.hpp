#pragma once

#include "domain/models/sale/sale.hpp"
#include "domain/models/shop/shop_settings.hpp"
#include "services/print/receipts/payment_qr_picture.hpp"
#include "services/print/receipts/receipt_printer.hpp"
#include "services/print/slips/slip_canvas.hpp"

namespace tamberlo {

// The short tax invoice every ordinary sale gets: shop, sale lines,
// totals, member points, footer, the issued coupon and the payment QRs.
void writeSaleSlip(SlipCanvas& canvas, const Sale& sale, const ShopSettings& settings,
                   const ReceiptPrintOptions& options, const PaymentQrPictureLoader& paymentQrPicture);

// The shop name a slip prints: the caller's, else the settings' one, trimmed.
std::string slipShopName(const ShopSettings& settings, const std::string& shopName);

}  // namespace tamberlo
