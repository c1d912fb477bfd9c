#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/router/redirect_state.hpp"

namespace tamberlo {

// Where the router sends a path before opening it; none opens it as asked.
// The first rule that fires decides.
std::optional<std::string> globalRedirect(std::string_view path, const RedirectState& state);

}  // namespace tamberlo
