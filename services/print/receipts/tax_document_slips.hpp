#pragma once

#include <string>

#include "domain/models/sale/sale.hpp"
#include "domain/models/shop/shop_settings.hpp"
#include "services/print/slips/slip_canvas.hpp"

// The two formal documents on slip paper, seller and buyer side by side,
// ending with two signature lines.
namespace tamberlo {

// The full tax invoice of a sale, for one copy.
void writeFullTaxInvoiceBody(SlipCanvas& canvas, const std::string& copyLabel, const Sale& sale,
                             const ShopSettings& settings, const std::string& shopName);
// The credit note (or refund note) of a return; the sale has returnInfo.
void writeCreditNoteBody(SlipCanvas& canvas, const std::string& copyLabel, const Sale& sale,
                         const ShopSettings& settings);

}  // namespace tamberlo
