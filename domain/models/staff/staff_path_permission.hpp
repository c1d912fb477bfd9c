#pragma once

#include <optional>
#include <string_view>

#include "domain/models/staff/staff_permission.hpp"

namespace tamberlo {

// The permission a back-office location requires; none when it is not gated.
// Segments compare exactly; a query or fragment is not stripped first.
std::optional<StaffPermission> permissionForStaffPath(std::string_view path);

}  // namespace tamberlo
