#pragma once

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "domain/models/sale/cart_line.hpp"

namespace tamberlo {

// One line of the customer display's list.
struct CustomerDisplayLine {
  std::string name;
  double qty = 0;  // fractional for goods sold by weight
  double listPrice = 0;
  std::optional<double> promoPrice;  // the unit price charged when it differs

  // The line's discount is not shown.
  static CustomerDisplayLine fromCart(const CartLine& line);
  // Missing keys give "", 0 and none; a value of the wrong kind throws
  // JsonTypeError.
  static CustomerDisplayLine fromJson(const nlohmann::ordered_json& json);
  nlohmann::ordered_json toJson() const;

  double lineTotal() const { return promoPrice.value_or(listPrice) * qty; }

  bool operator==(const CustomerDisplayLine&) const = default;
};

}  // namespace tamberlo
