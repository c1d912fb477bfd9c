#pragma once

#include <string_view>

namespace tamberlo {

// What the customer display is asked to show; stored by its name.
enum class CustomerDisplayMode {
  cart,
  promptPay,
  paymentQr,
  thankYou,
  idle,
  lineFriend,
  calculator,
  service,
  memberPhone,
  serviceConsent,
  serviceTopup,
  serviceTransfer,
};

const char* toName(CustomerDisplayMode mode);
// The mode of that exact name, else the fallback.
CustomerDisplayMode customerDisplayModeFromName(std::string_view name, CustomerDisplayMode fallback);

}  // namespace tamberlo
