#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "domain/models/common/record_hash.hpp"

namespace tamberlo {

// Settings of the platform as a whole; a default-built value is the
// platform store's initial settings.
struct PlatformSettings {
  std::string platformName = "TAMBERLO";
  std::string supportPhone = "02-000-0000";
  std::string supportLine = "@tamberlo";
  bool allowShopSelfSignup = true;
  bool maintenanceMode = false;
  std::string announcement;

  // Every missing key takes its default.
  static PlatformSettings fromJson(const nlohmann::ordered_json& json);
  nlohmann::ordered_json toJson() const;

  bool operator==(const PlatformSettings& o) const {
    return platformName == o.platformName && supportPhone == o.supportPhone && maintenanceMode == o.maintenanceMode &&
           announcement == o.announcement;
  }
  size_t hash() const { return hashOf(platformName, supportPhone, maintenanceMode, announcement); }
};

}  // namespace tamberlo
