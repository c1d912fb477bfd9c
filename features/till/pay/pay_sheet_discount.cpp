// The bill's coupon and discount, set through the till controller.
#include "core/format/display_money.hpp"
#include "features/hub/till_cart/till_controller.hpp"
#include "features/hub/till_providers.hpp"
#include "features/till/pay/pay_discount_dialogs.hpp"
#include "features/till/pay/pay_sheet.hpp"
#include "ui/notices/pos_notice.hpp"
#include "ui/notices/snack_bar.hpp"

namespace tamberlo {

// Both waits are followed by a check of the flag, as the sheet can close behind the dialog or
// while the coupon is checked. A dismissed dialog yields no code and changes nothing.
Future<void> PaySheet::editCoupon() {
  tap();
  auto alive = alive_;
  TillController& till = services_.hub.tillCartProvider();
  auto asked = showPayCouponDialog(this, till.state().couponCode.value_or(""));
  const auto code = co_await asked;
  if (!code || !*alive) co_return;
  auto applied = till.applyCouponCode(*code);
  const auto refusal = co_await applied;
  if (!*alive) co_return;
  // Read after the coupon was applied, so the notice quotes the code and discount the cart now
  // holds. A returned text is a refusal; none means success.
  const CartState& cart = till.state();
  const std::string text =
      refusal ? *refusal
              : "ใช้คูปอง " + cart.couponCode.value_or("") + " ลด " + formatDisplayMoney(cart.cartDiscount) + " บาท";
  PosNotice::of(this)->showSnackBar({.text = QString::fromStdString(text)});
}

Future<void> PaySheet::editDiscount() {
  tap();
  auto alive = alive_;
  TillController& till = services_.hub.tillCartProvider();
  auto asked = showPayDiscountDialog(this, till.state().cartDiscount, till.state().subtotalHint);
  const auto discount = co_await asked;
  // A dismissed dialog keeps the current discount, whereas an entered zero is a value and is
  // passed on.
  if (discount && *alive) till.setCartDiscount(*discount);
}

void PaySheet::clearDiscount() {
  tap();
  services_.hub.tillCartProvider().clearCoupon();
}

}  // namespace tamberlo
