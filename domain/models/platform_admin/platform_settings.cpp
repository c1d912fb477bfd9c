/*
 * Reads and writes the platform-wide settings as JSON, with fromJson and toJson sharing the same
 * key names. A key renamed on one side alone would make saved values fall back to their defaults.
 */
#include "domain/models/platform_admin/platform_settings.hpp"

#include "domain/models/common/json_read.hpp"

namespace tamberlo {

using json::Json;

PlatformSettings PlatformSettings::fromJson(const Json& json) {
  // This default-built value supplies each fallback, so the member initialisers stay the single
  // source of defaults: JSON without maintenanceMode yields false.
  const PlatformSettings d;
  PlatformSettings s;
  s.platformName = json::readString(json, "platformName", d.platformName);
  s.supportPhone = json::readString(json, "supportPhone", d.supportPhone);
  s.supportLine = json::readString(json, "supportLine", d.supportLine);
  s.allowShopSelfSignup = json::readBool(json, "allowShopSelfSignup", d.allowShopSelfSignup);
  s.maintenanceMode = json::readBool(json, "maintenanceMode", d.maintenanceMode);
  s.announcement = json::readString(json, "announcement", d.announcement);
  return s;
}

Json PlatformSettings::toJson() const {
  Json out;
  out["platformName"] = platformName;
  out["supportPhone"] = supportPhone;
  out["supportLine"] = supportLine;
  out["allowShopSelfSignup"] = allowShopSelfSignup;
  out["maintenanceMode"] = maintenanceMode;
  out["announcement"] = announcement;
  return out;
}

}  // namespace tamberlo
