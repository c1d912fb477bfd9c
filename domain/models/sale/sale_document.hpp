#pragma once

#include <optional>
#include <string_view>

#include "domain/models/sale/sale.hpp"

namespace tamberlo {

// The sale of a stored JSON text, read straight from the parsed document
// with no intermediate JSON value: the same sale Sale::fromJson gives for the
// text, and none where it refuses the text (not JSON, not an object, a
// missing or mistyped field). For bulk reads of stored sales; safe on any
// thread.
std::optional<Sale> readSaleText(std::string_view text);

}  // namespace tamberlo
