#pragma once

#include <string>
#include <string_view>

namespace tamberlo {

// The normal form of a shop code: its digits, with a leading country code
// "66" turned into "0" when more than ten digits are left. Never fails.
std::string normalizePhone(std::string_view text);

// Whether the normal form is a Thai mobile number, ^0[6-9][0-9]{8}$.
bool isValidThaiMobile(std::string_view text);

}  // namespace tamberlo
