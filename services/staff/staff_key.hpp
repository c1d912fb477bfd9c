#pragma once

#include <string>
#include <utility>

namespace tamberlo {

// A roster row's key: (normal shop code, staff id).
using StaffKey = std::pair<std::string, std::string>;

}  // namespace tamberlo
