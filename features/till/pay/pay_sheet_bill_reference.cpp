/*
 * Turns a bill into a JSON record and hashes its compact text into a reference. Renaming or
 * reordering a key, or changing what a cart line writes in toJson, gives the same bill a different
 * reference.
 */
#include "features/till/pay/pay_sheet_bill_reference.hpp"

#include "platform/crypto/digest.hpp"

namespace tamberlo {
namespace {

// Descends through arrays and objects, so 3 becomes 3.0 inside the lines too and an amount reads
// alike whether stored as integer or double.
void numbersAsDoubles(nlohmann::ordered_json& value) {
  if (value.is_number_integer()) {
    value = value.get<double>();
  } else if (value.is_structured()) {
    for (auto& item : value) numbersAsDoubles(item);
  }
}

// A missing value becomes null and so stays distinct from an empty string.
nlohmann::ordered_json textOrNull(const std::optional<std::string>& text) {
  return text ? nlohmann::ordered_json(*text) : nlohmann::ordered_json(nullptr);
}

}  // namespace

nlohmann::ordered_json cardBillFields(const std::string& storeId, const CartState& cart, double deliveryFee,
                                      double due) {
  nlohmann::ordered_json lines = nlohmann::ordered_json::array();
  for (const auto& line : cart.lines) lines.push_back(line.toJson());
  nlohmann::ordered_json fields{{"storeId", storeId},
                                {"lines", std::move(lines)},
                                {"discount", cart.cartDiscount},
                                {"coupon", textOrNull(cart.couponCode)},
                                {"member", textOrNull(cart.memberId)},
                                {"delivery", deliveryFee},
                                {"total", due}};
  // Must come last, once the lines are in place.
  numbersAsDoubles(fields);
  return fields;
}

std::string cardBillReference(const std::string& storeId, const CartState& cart, double deliveryFee, double due) {
  return sha256Hex(cardBillFields(storeId, cart, deliveryFee, due).dump());
}

}  // namespace tamberlo
