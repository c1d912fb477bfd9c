/*
 * Turns the till's payload text into a JSON object and reads its id, without throwing on malformed
 * text.
 */
#include "features/customer_display/transfer_request.hpp"

namespace tamberlo {

std::optional<nlohmann::ordered_json> decodeTransferRequest(const std::optional<std::string>& payload) {
  auto request = nlohmann::ordered_json::parse(payload.value_or("{}"), nullptr, false);
  if (request.is_discarded() || !request.is_object()) return std::nullopt;
  return request;
}

std::string transferRequestId(const nlohmann::ordered_json& request) {
  const auto id = request.find("requestId");
  if (id == request.end() || id->is_null()) return "";
  // A number becomes its JSON text, 42 giving "42"; a string comes back without quotes.
  return id->is_string() ? id->get<std::string>() : id->dump();
}

}  // namespace tamberlo
