#pragma once

#include <string_view>

namespace tamberlo {

enum class StaffRole { owner, admin, cashier };

const char* toName(StaffRole role);
// "owner" and "admin" exactly; any other text is a cashier.
StaffRole staffRoleFromName(std::string_view name);

}  // namespace tamberlo
