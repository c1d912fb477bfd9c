/*
 * Reads and writes staff records, copies them with changes and works out what a member may do. The
 * optional permission set carries a distinction through all of it: none means the role's defaults,
 * while an empty set means the member was given nothing. Loading, saving and effectivePermissions
 * each keep the two apart.
 */
#include "domain/models/staff/shop_staff.hpp"

#include "domain/models/common/json_read.hpp"
#include "domain/models/common/record_json.hpp"
#include "domain/models/common/record_text.hpp"

namespace tamberlo {
namespace {

using json::Json;

// Rows written by older tills carry the flag as a bool, 0/1 or text.
bool readActive(const Json& row) {
  // A row without the flag counts as active.
  const Json* v = json::find(row, "active");
  if (!v) return true;
  if (v->is_boolean()) return v->get<bool>();
  // Only 1 is active; 0, 2 and -1 are not.
  if (v->is_number()) return v->get<double>() == 1;
  if (!v->is_string()) return false;
  // "TRUE" is active; other text, "1" included, is not.
  return asciiLowerCase(v->get<std::string>()) == "true";
}

}  // namespace

ShopStaff ShopStaff::fromJson(const Json& json, const Clock& clock) {
  ShopStaff s;
  s.id = json::readString(json, "id");
  s.storeId = json::readString(json, "storeId");
  s.name = trimWhitespace(json::readString(json, "name"));
  s.role = staffRoleFromName(json::readString(json, "role"));
  s.pinHash = json::readString(json, "pinHash");
  const Json* permissions = json::find(json, "permissions");
  // A value that is not an array also parses to none and so gives the role's defaults.
  if (permissions) s.permissions = parseStaffPermissions(*permissions);
  s.code = json::readString(json, "code");
  s.active = readActive(json);
  s.createdAt = json::optDateTextTolerant(json, "createdAt").value_or(clock.now());
  return s;
}

Json ShopStaff::toJson() const {
  Json out;
  out["id"] = id;
  out["storeId"] = storeId;
  out["name"] = name;
  out["role"] = toName(role);
  // Leaving the key out when nothing was chosen lets the member read back as none and keep
  // following the role's defaults.
  if (permissions) out["permissions"] = staffPermissionsToJson(*permissions);
  out["pinHash"] = pinHash;
  out["code"] = code;
  out["active"] = active;
  out["createdAt"] = json::dateText(createdAt);
  return out;
}

ShopStaff ShopStaff::copyWith(const Patch& patch) const {
  ShopStaff next = *this;
  if (patch.name) next.name = *patch.name;
  if (patch.role) next.role = *patch.role;
  if (patch.pinHash) next.pinHash = *patch.pinHash;
  if (patch.permissions) next.permissions = *patch.permissions;
  if (patch.code) next.code = *patch.code;
  if (patch.active) next.active = *patch.active;
  return next;
}

// Patch has no store id, so this is how a copy moves to another store.
ShopStaff ShopStaff::copyWithStoreId(const std::string& nextStoreId) const {
  ShopStaff next = *this;
  next.storeId = nextStoreId;
  return next;
}

StaffPermissionSet ShopStaff::effectivePermissions() const {
  // Comes before the owner test, so an inactive owner gets nothing either.
  if (!active) return {};
  if (role == StaffRole::owner) return allStaffPermissions();
  // Tests whether a set was chosen, not whether it has entries.
  return permissions ? *permissions : defaultStaffPermissions(role);
}

}  // namespace tamberlo
