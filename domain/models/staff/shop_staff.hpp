#pragma once

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "domain/models/common/record_hash.hpp"
#include "domain/models/staff/staff_permission.hpp"
#include "domain/models/staff/staff_role.hpp"
#include "platform/time/clock.hpp"
#include "platform/time/date_time.hpp"

namespace tamberlo {

// One member of a shop's staff. The PIN itself is never kept, only its hash.
struct ShopStaff {
  std::string id;
  std::string storeId;
  std::string name;  // trimmed
  StaffRole role = StaffRole::cashier;
  std::string pinHash;  // empty when no PIN is set
  // Chosen for this member; none means the role's defaults.
  std::optional<StaffPermissionSet> permissions;
  std::string code;
  bool active = true;
  DateTime createdAt;

  // A missing or unreadable createdAt is the clock's now.
  static ShopStaff fromJson(const nlohmann::ordered_json& json, const Clock& clock);
  nlohmann::ordered_json toJson() const;

  // A member left out keeps the field; permissions cannot go back to none.
  struct Patch {
    std::optional<std::string> name;
    std::optional<StaffRole> role;
    std::optional<std::string> pinHash;
    std::optional<StaffPermissionSet> permissions;
    std::optional<std::string> code;
    std::optional<bool> active;
  };
  ShopStaff copyWith(const Patch& patch) const;
  ShopStaff copyWithStoreId(const std::string& nextStoreId) const;

  bool isAdmin() const { return role == StaffRole::owner || role == StaffRole::admin; }
  // Inactive: nothing. Active owner: everything. Else the chosen set or the
  // role's defaults.
  StaffPermissionSet effectivePermissions() const;

  bool operator==(const ShopStaff&) const = default;
  size_t hash() const { return hashOf(id, storeId, name, permissions, role, pinHash, code, active, createdAt); }
};

}  // namespace tamberlo
