/*
 * Turns the administrator's session into JSON and back, using the clock when no sign-in time can
 * be read.
 */
#include "domain/models/platform_admin/super_admin_session.hpp"

#include "domain/models/common/json_read.hpp"
#include "domain/models/common/record_json.hpp"

namespace tamberlo {

using json::Json;

SuperAdminSession SuperAdminSession::fromJson(const Json& json, const Clock& clock) {
  return {.adminId = json::readString(json, "adminId"),
          .displayName = json::readString(json, "displayName"),
          .signedInAt = json::optDateTextTolerant(json, "signedInAt").value_or(clock.now())};
}

Json SuperAdminSession::toJson() const {
  Json out;
  out["adminId"] = adminId;
  out["displayName"] = displayName;
  out["signedInAt"] = json::dateText(signedInAt);
  return out;
}

}  // namespace tamberlo
