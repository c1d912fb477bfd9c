#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "domain/models/sale/cart_state.hpp"

namespace tamberlo {

// The bill's fields in a fixed order, every number a double (a whole amount
// written with ".0"), so the same bill always gives the same text.
nlohmann::ordered_json cardBillFields(const std::string& storeId, const CartState& cart, double deliveryFee,
                                      double due);
// SHA-256 of those fields' UTF-8 text, 64 lower-case hex characters: the
// reference a card terminal keeps per bill.
std::string cardBillReference(const std::string& storeId, const CartState& cart, double deliveryFee, double due);

}  // namespace tamberlo
