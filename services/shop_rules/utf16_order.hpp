#pragma once

#include <string_view>

namespace tamberlo {

// Whether `a` sorts before `b` when both are compared by UTF-16 code units,
// the order the shop's other devices sort names and ids in. UTF-8 bytes
// sort by code point, which differs for letters past U+FFFF.
bool utf16Less(std::string_view a, std::string_view b);

}  // namespace tamberlo
