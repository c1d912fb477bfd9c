#pragma once

#include <optional>
#include <string_view>

namespace tamberlo {

// An amount as the cashier typed it: trimmed, every "," removed, read as a
// decimal number. None when the rest is not one number ("1.2.3", "", "-").
std::optional<double> readTypedAmount(std::string_view text);

// True when the text reads as the number zero.
bool typedAmountIsZero(std::string_view text);

}  // namespace tamberlo
