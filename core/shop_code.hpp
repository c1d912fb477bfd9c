#pragma once

#include <string>
#include <string_view>

namespace tamberlo {

// A shop code is the ten digits of a Thai mobile number, ^0[6-9][0-9]{8}$.
// Only shop codes take part in the device-only scope and the write fence.
bool isShopCode(std::string_view text);

// The text with every character that is not an ASCII decimal digit removed.
std::string digitsOnly(std::string_view text);

}  // namespace tamberlo
