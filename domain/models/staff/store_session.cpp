/*
 * Reads and writes a session as JSON under matching keys, and makes renamed copies of it. The two
 * optional fields stay unset when absent, so a missing role differs from cashier.
 */
#include "domain/models/staff/store_session.hpp"

#include "domain/models/common/json_read.hpp"

namespace tamberlo {

using json::Json;

StoreSession StoreSession::fromJson(const Json& json) {
  StoreSession s;
  s.storeId = json::readString(json, "storeId");
  s.storeName = json::readString(json, "storeName");
  s.staffId = json::readString(json, "staffId");
  s.staffName = json::readString(json, "staffName");
  s.isAdmin = json::readBool(json, "isAdmin");
  if (auto role = json::optString(json, "staffRole")) s.staffRole = staffRoleFromName(*role);
  // A value that is no list leaves permissions unset, just like a missing key.
  if (const Json* permissions = json::find(json, "permissions")) s.permissions = parseStaffPermissions(*permissions);
  return s;
}

Json StoreSession::toJson() const {
  Json out;
  out["storeId"] = storeId;
  out["storeName"] = storeName;
  out["staffId"] = staffId;
  out["staffName"] = staffName;
  out["isAdmin"] = isAdmin;
  if (staffRole) out["staffRole"] = toName(*staffRole);
  if (permissions) out["permissions"] = staffPermissionsToJson(*permissions);
  return out;
}

// An unset patch field keeps the old name, while an empty string replaces it. Both ids are kept,
// so sameActor() still holds.
StoreSession StoreSession::copyWith(const Patch& patch) const {
  StoreSession next = *this;
  if (patch.storeName) next.storeName = *patch.storeName;
  if (patch.staffName) next.staffName = *patch.staffName;
  return next;
}

}  // namespace tamberlo
