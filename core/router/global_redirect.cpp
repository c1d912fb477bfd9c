/*
 * Chooses a redirect by testing rules in order: the administrator area, then signed-out visitors,
 * then the entry, catalogue and permission rules for a session.
 */
#include "core/router/global_redirect.hpp"

#include "core/router/public_location.hpp"
#include "domain/models/staff/staff_path_permission.hpp"

namespace tamberlo {
namespace {

constexpr std::string_view kSuperAdmin = "/superadmin";

bool isEntry(std::string_view path) { return path == "/login" || path == "/register-shop"; }

}  // namespace

std::optional<std::string> globalRedirect(std::string_view path, const RedirectState& state) {
  // The exact path is left out, or it would redirect to itself.
  if (path.starts_with(kSuperAdmin) && path != kSuperAdmin) return std::string(kSuperAdmin);
  const bool signedIn = state.session.has_value();
  const bool isPublic = isPublicLocation(path);
  if (!signedIn) {
    if (isEntry(path) || isPublic) return std::nullopt;
    return "/login";
  }
  if (isEntry(path)) return "/boot";
  // "/boot" is exempt so that it can open while the catalogue is not ready.
  if (!state.catalogReady && path != "/boot" && !isPublic) return "/boot";
  if (path == "/admin/settings") return "/admin";
  if (path.starts_with("/admin")) {
    const auto needed = permissionForStaffPath(path);
    if (needed && !state.permissions.contains(*needed)) return "/till";
  }
  return std::nullopt;
}

}  // namespace tamberlo
