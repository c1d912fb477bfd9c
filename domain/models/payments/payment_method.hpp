#pragma once

#include <string>
#include <string_view>

namespace tamberlo {

// Kind of tender, written by name.
enum class PaymentMethod {
  cash,
  promptPay,  // transfer or PromptPay QR
  card,       // card terminal or card provider
  custom,     // another channel of the shop
  split,      // accepted when read; no tender is made with it
};

const char* toName(PaymentMethod method);
// The exact name (case counts); any other text gives the fallback.
PaymentMethod paymentMethodFromName(std::string_view name, PaymentMethod fallback = PaymentMethod::cash);
// "PaymentMethod.promptPay", as logs show it.
std::string toLogText(PaymentMethod method);

}  // namespace tamberlo
