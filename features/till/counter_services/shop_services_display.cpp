/*
 * Builds the snapshots that the customer display gets while a counter service is open and when the
 * services are left. Both functions read the current shop settings, fill a snapshot, pass it
 * through withShopMoney() and push it over the bridge. A snapshot is built whole from the
 * arguments or the cart; nothing is kept between calls.
 */
#include "features/till/counter_services/shop_services_display.hpp"

#include "domain/models/common/record_text.hpp"
#include "features/hub/till_cart/till_controller.hpp"
#include "services/bridge/local_customer_display_bridge.hpp"

namespace tamberlo {

void pushServiceCustomerDisplay(const TillDisplayFeed& display, const std::string& detail, const std::string& title,
                                const ServiceDisplayOptions& options) {
  const ShopSettings& settings = display.settings.value();
  const ServiceFeeCharge charge = settings.serviceFees.charge(options.kind, options.fee, settings.vatRate);
  std::vector<CustomerDisplayLine> lines;
  // An amount of 500 with a fee of 0 shows the amount row and the fee row. An amount of 0 with a
  // fee of 20 and no breakdown shows the fee row without the amount.
  const bool hasAmount = options.amount > 0 || options.showBreakdown;
  if (hasAmount) lines.push_back({.name = options.amountLabel, .qty = 1, .listPrice = options.amount});
  if (options.fee > 0 || hasAmount) lines.push_back({.name = "ค่าบริการ", .qty = 1, .listPrice = charge.feeBeforeVat});
  if (charge.feeVat > 0) lines.push_back({.name = "VAT ค่าบริการ", .qty = 1, .listPrice = charge.feeVat});
  std::string message = title;
  const std::string trimmed = trimWhitespace(detail);
  if (!trimmed.empty()) message += "\n" + trimmed;
  // The total takes feeTotal from the charge and not options.fee, so it goes by the same fee rule
  // as the rows: 500 with a feeTotal of 20 gives 520.
  const double total = options.amount + charge.feeTotal;
  CustomerDisplaySnapshot snapshot{.mode = CustomerDisplayMode::service,
                                   .lines = std::move(lines),
                                   .totalHint = total,
                                   .promoTotal = total,
                                   .message = message,
                                   .shopName = settings.shopName};
  display.bridge().pushLean(snapshot.withShopMoney(settings, total, charge.feeVat));
}

void restoreCustomerDisplayAfterServices(const TillDisplayFeed& display) {
  const ShopSettings& settings = display.settings.value();
  const CartState& cart = display.cart.state();
  LocalCustomerDisplayBridge& bridge = display.bridge();
  if (cart.lines.empty()) {
    CustomerDisplaySnapshot idle{
        .mode = CustomerDisplayMode::idle, .message = "ยินดีต้อนรับ", .shopName = settings.shopName};
    bridge.pushLean(idle.withShopMoney(settings, 0));
    return;
  }
  CustomerDisplaySnapshot shown{.mode = CustomerDisplayMode::cart,
                                .totalHint = cart.displayTotal(),
                                .promoTotal = cart.displayTotal(),
                                .shopName = settings.shopName};
  for (const CartLine& line : cart.lines) shown.lines.push_back(CustomerDisplayLine::fromCart(line));
  // A service total of a billionth or less counts as none, so a rounding remainder does not bring
  // up a VAT value.
  const std::optional<double> vat =
      cart.shopServiceTotal() > 0.000000001 ? std::optional<double>(cart.vatAmount) : std::nullopt;
  bridge.pushLean(shown.withShopMoney(settings, cart.displayTotal(), vat));
}

}  // namespace tamberlo
