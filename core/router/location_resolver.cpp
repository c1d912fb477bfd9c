/*
 * Follows redirects from a requested location until one settles, matching the route afresh at each
 * step.
 */
#include "core/router/location_resolver.hpp"

#include <string>

#include "core/router/global_redirect.hpp"

namespace tamberlo {
namespace {

// More redirects than this in one navigation is a loop: the error page shows.
constexpr int kRedirectLimit = 5;

std::optional<std::string> nextLocation(const Location& location, const std::optional<RouteMatch>& match,
                                        const RedirectState& state) {
  // The route's own redirect is asked only when the global one gives none.
  if (auto target = globalRedirect(location.path, state)) return target;
  if (match) return routeRedirect(*match, location.path);
  return std::nullopt;
}

}  // namespace

ResolvedLocation resolveLocation(std::string_view text, const RedirectState& state) {
  ResolvedLocation resolved{std::string(text), Location::parse(text), std::nullopt};
  for (int redirects = 0;; ++redirects) {
    resolved.match = matchRoute(resolved.location.path);
    const auto target = nextLocation(resolved.location, resolved.match, state);
    // A target equal to the current path counts as settled, which keeps the query.
    if (!target || *target == resolved.location.path) return resolved;
    // Five redirects are followed; a sixth target drops the match and leaves the fifth's location.
    if (redirects == kRedirectLimit) {
      resolved.match.reset();
      return resolved;
    }
    resolved.text = *target;
    resolved.location = Location::parse(*target);
  }
}

}  // namespace tamberlo
