#include "services/sync/stored_sale.hpp"

#include "platform/codec/fast_json_read.hpp"

namespace tamberlo {

SaleRow decodeSale(const nlohmann::ordered_json& element) {
  if (!element.is_object()) return nullptr;
  try {
    return std::make_shared<const Sale>(Sale::fromJson(element));
  } catch (...) {
    return nullptr;
  }
}

SaleRow decodeStoredSale(std::string_view text) {
  const auto json = readJsonFast(text);
  return json.is_discarded() ? nullptr : decodeSale(json);
}

}  // namespace tamberlo
