#pragma once

#include <string>
#include <string_view>

namespace tamberlo {

// The text for one URL query value or path segment: every byte other than
// A-Z, a-z, 0-9, "-", ".", "_" and "~" as %XX (upper-case hexadecimal).
std::string percentEncodeComponent(std::string_view text);

}  // namespace tamberlo
