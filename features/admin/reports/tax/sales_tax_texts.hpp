#pragma once

#include <QRgb>
#include <QString>

#include "domain/models/sale/sale.hpp"
#include "domain/models/shop/shop_settings.hpp"

namespace tamberlo {

// Colours of the sales-tax report: VAT amounts, VAT-able and non-VAT lines.
inline constexpr QRgb kSalesTaxVatRed = 0xFFC51436;
inline constexpr QRgb kSalesTaxVatGreen = 0xFF15803D;
inline constexpr QRgb kSalesTaxNoVatAmber = 0xFFB45309;

// How the shop charges VAT, and what the report leaves out.
QString salesTaxModeLine(const ShopSettings& settings, double excludedAmount);
// A receipt card's title and subtitle, from its tax-filing view.
QString salesTaxReceiptTitle(const Sale& view);
QString salesTaxReceiptSubtitle(const Sale& view);

}  // namespace tamberlo
