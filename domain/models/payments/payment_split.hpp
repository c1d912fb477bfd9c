#pragma once

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "domain/models/payments/payment_method.hpp"

namespace tamberlo {

// One tender of a sale.
struct PaymentSplit {
  PaymentMethod method = PaymentMethod::cash;
  double amount = 0;                 // baht; negative for a refund
  std::optional<std::string> label;  // the channel's name on receipts and reports
  // Card-terminal transaction details as the payment sheet wrote them; a JSON
  // object, kept in its written key order.
  std::optional<nlohmann::ordered_json> edc;

  // amount is required; an unknown method gives cash; edc is kept only when
  // it is an object.
  static PaymentSplit fromJson(const nlohmann::ordered_json& json);
  nlohmann::ordered_json toJson() const;

  // edc compares entry by entry, in any key order.
  bool operator==(const PaymentSplit& other) const;
  size_t hash() const;
};

}  // namespace tamberlo
