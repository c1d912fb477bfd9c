#pragma once

#include <optional>
#include <set>
#include <string_view>

#include <nlohmann/json.hpp>

#include "domain/models/common/record_hash.hpp"
#include "domain/models/staff/staff_role.hpp"

namespace tamberlo {

enum class StaffPermission {
  sell,
  discount,
  changePrice,
  viewHistory,
  editBill,
  voidBill,
  products,
  promotions,
  expenses,
  members,
  reports,
  staff,
  orders,
  settings,
  serviceFees,
  onlineOrders,
  pointsSettings,
  receiptCoupons,
  customerDisplay,
};

// A set of permissions; it iterates in declaration order.
using StaffPermissionSet = std::set<StaffPermission>;

// Every permission.
StaffPermissionSet allStaffPermissions();

const char* toName(StaffPermission permission);
std::optional<StaffPermission> staffPermissionFromName(std::string_view name);
// The Thai label shown after "ไม่มีสิทธิ์" when a permission is missing.
const char* label(StaffPermission permission);

// The permissions named in a stored list; none when the value is no list.
// Unknown names and non-text elements are ignored.
std::optional<StaffPermissionSet> parseStaffPermissions(const nlohmann::ordered_json& value);
nlohmann::ordered_json staffPermissionsToJson(const StaffPermissionSet& permissions);

StaffPermissionSet defaultStaffPermissions(StaffRole role);

// Hash of a set, for the records that compare by it.
inline size_t hashValue(const StaffPermissionSet& set) {
  size_t seed = set.size();
  for (auto permission : set) hashCombine(seed, static_cast<size_t>(permission));
  return seed;
}

}  // namespace tamberlo
