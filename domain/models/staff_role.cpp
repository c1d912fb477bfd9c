/*
 * Keeps the role names in one table for both lookups; a role added without a row here would be
 * read back as cashier.
 */
#include "domain/models/staff_role.hpp"

#include "domain/models/json_read.hpp"

namespace tamberlo {
namespace {

constexpr std::pair<StaffRole, const char*> kNames[] = {
    {StaffRole::owner, "owner"},
    {StaffRole::admin, "admin"},
    {StaffRole::cashier, "cashier"},
};

}  // namespace

const char* toName(StaffRole role) { return json::enumName(role, kNames); }

StaffRole staffRoleFromName(std::string_view name) { return json::enumFromName(name, kNames, StaffRole::cashier); }

}  // namespace tamberlo
