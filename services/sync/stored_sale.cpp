/*
 * Wraps a sale read from parsed JSON or from text in a shared const Sale; any exception from
 * Sale::fromJson becomes null, like a non-object element.
 */
#include "services/sync/stored_sale.hpp"

#include "domain/models/sale/sale_document.hpp"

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
  std::optional<Sale> sale = readSaleText(text);
  return sale ? std::make_shared<const Sale>(std::move(*sale)) : nullptr;
}

}  // namespace tamberlo
