#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace tamberlo {

// A transfer amount typed on the customer display, in satang: up to nine
// whole digits and at most two decimals, nothing else (no sign, blanks or
// separators). None for any other text and for zero.
std::optional<int64_t> transferAmountSatang(std::string_view text);

}  // namespace tamberlo
