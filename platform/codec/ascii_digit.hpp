#pragma once

namespace tamberlo {

// Only '0'…'9': std::isdigit depends on the locale and takes no plain char.
constexpr bool isAsciiDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace tamberlo
