#pragma once

#include <string>
#include <string_view>

namespace tamberlo {

// The text without leading and trailing white space, Unicode spaces
// included (UTF-8).
std::string trimText(std::string_view text);

}  // namespace tamberlo
