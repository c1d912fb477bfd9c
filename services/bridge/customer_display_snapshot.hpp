// Least form of the customer-display snapshot: the fields the till sets; to be completed by the display's own work.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "domain/models/shop_settings.hpp"

namespace tamberlo {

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

struct CustomerDisplayLine {
  std::string name;
  double qty = 0;
  double listPrice = 0;
  std::optional<double> promoPrice;  // the charged unit price when it differs

  bool operator==(const CustomerDisplayLine&) const = default;
};

// What the customer display shows. A default snapshot is the idle one.
struct CustomerDisplaySnapshot {
  CustomerDisplayMode mode = CustomerDisplayMode::idle;
  std::vector<CustomerDisplayLine> lines;
  double totalHint = 0;
  std::optional<double> promoTotal;
  std::optional<std::string> message;
  std::optional<std::string> shopName;
  std::optional<std::string> shopLogoB64;  // "" when the shop has no logo
  std::optional<std::string> memberName;
  std::optional<std::string> memberPhone;
  std::optional<int64_t> memberPoints;
  std::optional<double> changeAmount;

  // Unset fields are left out; "ts" (milliseconds since the epoch) ends it,
  // so two pushes of equal content are told apart.
  nlohmann::ordered_json toJson(int64_t ts) const;

  // A copy showing the shop's name and logo.
  CustomerDisplaySnapshot withShopBranding(const ShopSettings& settings) const;

  bool operator==(const CustomerDisplaySnapshot&) const = default;
};

}  // namespace tamberlo
