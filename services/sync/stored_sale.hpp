#pragma once

#include <string_view>

#include <nlohmann/json.hpp>

#include "services/sync/sale_history_lock.hpp"

namespace tamberlo {

// The sale of a stored JSON value, or null when it does not read as one.
SaleRow decodeSale(const nlohmann::ordered_json& element);
SaleRow decodeStoredSale(std::string_view text);

}  // namespace tamberlo
