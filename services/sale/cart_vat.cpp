/*
 * Works out a cart's VAT in two passes over the same lines. One multiplies each taxable
 * service-fee line's VAT by its quantity; the other totals the goods, which are then taxed as a
 * single base.
 */
#include "services/sale/cart_vat.hpp"

#include <algorithm>
#include <string_view>

namespace tamberlo {
namespace {

double serviceFeeVat(std::span<const CartLine> lines) {
  double vat = 0;
  for (const auto& line : lines) {
    if (line.isServiceFee() && !line.vatExempt) vat += line.serviceVatAmount.value_or(0.0) * line.qty;
  }
  return vat;
}

double vatableGoods(std::span<const CartLine> lines) {
  double base = 0;
  for (const auto& line : lines) {
    if (line.vatExempt || line.isShopService() || line.productId == kDeliveryLineProductId) continue;
    base += line.lineAmount();
  }
  return base;
}

}  // namespace

double cartVatForSale(std::span<const CartLine> lines, const ShopSettings& settings, double discount) {
  const double feeVat = serviceFeeVat(lines);
  if (!settings.vatEnabled) return feeVat;
  const double base = std::max(0.0, vatableGoods(lines) - discount);
  if (base <= 0) return feeVat;
  const double rate = settings.vatRate;
  // With rate 0.07, goods of 107 that include VAT hold 107 × 0.07 / 1.07 = 7, and goods of 100
  // without it also give 7.
  const double goodsVat = settings.pricesIncludeVat ? base * rate / (1 + rate) : base * rate;
  return feeVat + goodsVat;
}

}  // namespace tamberlo
