#pragma once

#include <optional>
#include <string>

#include "platform/async/future.hpp"

class QWidget;

namespace tamberlo {

// The coupon code as typed; none when the dialog was closed without one.
Future<std::optional<std::string>> showPayCouponDialog(QWidget* context, const std::string& currentCode);

// The bill discount to save in baht; none when the dialog was closed
// without saving. `start` is the cart's discount, `base` its subtotal.
Future<std::optional<double>> showPayDiscountDialog(QWidget* context, double start, double base);

}  // namespace tamberlo
