#pragma once

#include <string>
#include <string_view>

namespace tamberlo {

// A cloud error text that may be shown or logged: web addresses, bearer
// tokens, JSON web tokens, API keys and UUIDs are masked, and the result is
// cut to 500 characters followed by "…".
std::string safeCloudDiagnostic(std::string_view text);

}  // namespace tamberlo
