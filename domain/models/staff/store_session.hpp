#pragma once

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "domain/models/common/record_hash.hpp"
#include "domain/models/staff/staff_permission.hpp"
#include "domain/models/staff/staff_role.hpp"

namespace tamberlo {

// The signed-in shop and staff member of this device.
struct StoreSession {
  std::string storeId;  // shop code, or a demo shop id
  std::string storeName;
  std::string staffId;
  std::string staffName;
  bool isAdmin = false;
  std::optional<StaffRole> staffRole;
  std::optional<StaffPermissionSet> permissions;  // none when not recorded

  static StoreSession fromJson(const nlohmann::ordered_json& json);
  // staffRole and permissions are written only when present.
  nlohmann::ordered_json toJson() const;

  struct Patch {
    std::optional<std::string> storeName;
    std::optional<std::string> staffName;
  };
  StoreSession copyWith(const Patch& patch) const;

  bool operator==(const StoreSession&) const = default;
  // The same shop and staff member: a sign-in as someone else, or in
  // another shop, ends what the earlier one started.
  bool sameActor(const StoreSession& other) const { return storeId == other.storeId && staffId == other.staffId; }
  size_t hash() const { return hashOf(storeId, storeName, staffId, staffName, isAdmin, staffRole, permissions); }
};

}  // namespace tamberlo
