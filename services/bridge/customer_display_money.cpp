/*
 * Works out the subtotal, VAT and net total for the display, either from a snapshot that already
 * holds them or from the shop's VAT rule.
 */
#include "services/bridge/customer_display_money.hpp"

#include <cmath>

#include "services/bridge/customer_display_snapshot.hpp"

namespace tamberlo {
namespace {

constexpr const char* kVatOffLabel = "ภาษีมูลค่าเพิ่ม (ปิดอยู่)";

}  // namespace

// Rounding absorbs binary fractions, so 0.07 gives 7%; a rate of 0.075 would show as a whole
// number too.
std::string vatRateLabel(double vatRate) { return "ภาษีมูลค่าเพิ่ม " + std::to_string(std::llround(vatRate * 100)) + "%"; }

CustomerDisplayMoney CustomerDisplayMoney::fromShop(const ShopSettings& shop, double amount) {
  // Written as a negation so that a NaN rate also counts as no VAT.
  if (!shop.vatEnabled || !(shop.vatRate > 0)) {
    return {.subtotal = amount, .vatAmount = 0, .vatLabel = kVatOffLabel, .netTotal = amount};
  }
  const double rate = shop.vatRate;
  // VAT is taken out of the price: 107 at 0.07 holds 7, and the net total stays 107.
  if (shop.pricesIncludeVat) {
    return {.subtotal = amount,
            .vatAmount = rate * amount / (rate + 1),
            .vatLabel = vatRateLabel(rate),
            .netTotal = amount};
  }
  // VAT goes on top: 100 at 0.07 adds 7, for a net total of 107.
  return {.subtotal = amount,
          .vatAmount = rate * amount,
          .vatLabel = vatRateLabel(rate),
          .netTotal = amount + rate * amount};
}

CustomerDisplayMoney CustomerDisplayMoney::resolve(const CustomerDisplaySnapshot& snapshot, const ShopSettings& shop) {
  // A block lacking one of the three amounts is recomputed whole, so stored and computed amounts
  // are not mixed.
  if (snapshot.subtotal && snapshot.vatAmount && snapshot.netTotal) {
    std::string label =
        snapshot.vatLabel ? *snapshot.vatLabel : (shop.vatEnabled ? vatRateLabel(shop.vatRate) : kVatOffLabel);
    return {.subtotal = *snapshot.subtotal,
            .vatAmount = *snapshot.vatAmount,
            .vatLabel = std::move(label),
            .netTotal = *snapshot.netTotal};
  }
  return fromShop(shop, snapshot.promoTotal.value_or(snapshot.totalHint));
}

}  // namespace tamberlo
