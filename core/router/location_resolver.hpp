#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/router/location.hpp"
#include "core/router/redirect_state.hpp"
#include "core/router/route_match.hpp"

namespace tamberlo {

// Where a navigation ends: the location after every redirect and the route
// that shows it; no route means the router's error page.
struct ResolvedLocation {
  std::string text;  // the location as it was asked for or redirected to
  Location location;
  std::optional<RouteMatch> match;
};

// Runs the global redirect, then the matched route's own redirect, again on
// each location they lead to, until none fires.
ResolvedLocation resolveLocation(std::string_view location, const RedirectState& state);

}  // namespace tamberlo
