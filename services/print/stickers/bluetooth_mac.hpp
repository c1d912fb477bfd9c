#pragma once

#include <string>
#include <string_view>

namespace tamberlo {

// A Bluetooth address as the printers send it: trimmed and upper-cased.
std::string normalizedMac(std::string_view text);
// Six pairs of hexadecimal digits joined by colons, nothing around them,
// in either letter case.
bool isMacAddress(std::string_view text);

}  // namespace tamberlo
