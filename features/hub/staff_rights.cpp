/*
 * Decides what the signed-in staff member may do and whether they own the shop. Both public
 * functions ask in the same order: no session gives nothing, then a row in the shop's roster
 * decides alone, and only then may the session's own claims count. A member missing from a known
 * roster therefore gets no rights, whatever the session says.
 */
#include "features/hub/staff_rights.hpp"

namespace tamberlo {

namespace {

std::optional<ShopStaff> rosterRow(const StoreSession& session, const StaffStore& staff) {
  for (const auto& row : staff.forStore(session.storeId)) {
    if (row.id == session.staffId) return row;
  }
  return std::nullopt;
}

// Neither this shop's roster nor any other one on the device knows better.
bool sessionSpeaksForItself(const StoreSession& session, const StaffStore& staff) {
  return !staff.hasKnownRoster(session.storeId) && !staff.containsId(session.staffId);
}

// Without a staffRole the isAdmin flag picks admin or cashier, so this fallback never yields
// owner.
StaffRole sessionRole(const StoreSession& session) {
  if (session.staffRole) return *session.staffRole;
  return session.isAdmin ? StaffRole::admin : StaffRole::cashier;
}

}  // namespace

StaffPermissionSet staffPermissionsOf(const std::optional<StoreSession>& session, const StaffStore& staff) {
  if (!session) return {};
  if (auto row = rosterRow(*session, staff)) return row->effectivePermissions();
  if (!sessionSpeaksForItself(*session, staff)) return {};
  auto role = sessionRole(*session);
  if (role == StaffRole::owner) return allStaffPermissions();
  return session->permissions ? *session->permissions : defaultStaffPermissions(role);
}

bool isShopOwnerOf(const std::optional<StoreSession>& session, const StaffStore& staff) {
  if (!session) return false;
  // A matching row settles the answer: an inactive owner is refused here and the session is not
  // asked.
  if (auto row = rosterRow(*session, staff)) return row->active && row->role == StaffRole::owner;
  return sessionSpeaksForItself(*session, staff) && session->staffRole == StaffRole::owner;
}

}  // namespace tamberlo
