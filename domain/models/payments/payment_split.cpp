/*
 * Converts one tender of a sale to and from JSON and compares tenders by value. Terminal details
 * are carried as the object that was read, while equality and hashing work on a copy with sorted
 * keys.
 */
#include "domain/models/payments/payment_split.hpp"

#include "domain/models/common/json_read.hpp"
#include "domain/models/common/record_hash.hpp"

namespace tamberlo {
namespace {

using Json = nlohmann::ordered_json;

// Sorted keys make the comparison independent of the written key order.
nlohmann::json unordered(const std::optional<Json>& value) { return value ? nlohmann::json(*value) : nlohmann::json(); }

std::optional<Json> readEdc(const Json& json) {
  const Json* edc = json::find(json, "edc");
  if (!edc || !edc->is_object()) return std::nullopt;
  return *edc;
}

}  // namespace

PaymentSplit PaymentSplit::fromJson(const Json& json) {
  return {
      .method = paymentMethodFromName(json::readString(json, "method", "cash")),
      .amount = json::requireDouble(json, "amount"),
      .label = json::optString(json, "label"),
      .edc = readEdc(json),
  };
}

Json PaymentSplit::toJson() const {
  Json out = {{"method", toName(method)}, {"amount", json::number(amount)}, {"label", json::nullable(label)}};
  // An empty object still counts as details and is written; only an absent one leaves the key out.
  if (edc) out["edc"] = *edc;
  return out;
}

bool PaymentSplit::operator==(const PaymentSplit& other) const {
  // The has_value test keeps an absent edc apart from one holding JSON null, since unordered turns
  // both into null.
  return method == other.method && amount == other.amount && label == other.label &&
         edc.has_value() == other.edc.has_value() && unordered(edc) == unordered(other.edc);
}

// The details' keys only: equal details always hash alike, whatever number
// forms their values take.
size_t PaymentSplit::hash() const {
  size_t seed = hashOf(method, amount, label, edc.has_value());
  // Keys come out sorted, so the seed does not depend on their written order. Without details this
  // is null and the loop adds nothing.
  const nlohmann::json details = unordered(edc);
  for (const auto& item : details.items()) hashCombine(seed, std::hash<std::string>{}(item.key()));
  return seed;
}

}  // namespace tamberlo
