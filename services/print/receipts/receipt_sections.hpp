#pragma once

#include <string>

#include "domain/models/sale/sale.hpp"
#include "domain/models/shop/shop_settings.hpp"
#include "services/print/slips/slip_canvas.hpp"

// The parts that the sale slip and the full tax invoice share.
namespace tamberlo {

// The label of a tender: its trimmed label, else the method's name.
std::string paymentLabel(const PaymentSplit& payment);

// "สมาชิก" and the member's phone, when the sale has a member.
void writeMemberDetails(SlipCanvas& canvas, const Sale& sale);
// One block per line; item pairs in the small body size when fullTax.
void writeSaleLines(SlipCanvas& canvas, const Sale& sale, bool fullTax);
// Sum, discount (also 0), total, VAT when due, tenders and change; fullTax
// names the total "รวมทั้งสิ้น" and always shows VAT.
void writeSaleTotals(SlipCanvas& canvas, const Sale& sale, const ShopSettings& settings, bool fullTax);
// Earned points and the balance, when the sale carries either.
void writeMemberPoints(SlipCanvas& canvas, const Sale& sale);
// The shop logo, when the settings print it.
void writeShopLogo(SlipCanvas& canvas, const ShopSettings& settings);

}  // namespace tamberlo
