/*
 * Converts staff roles to names and back through one shared table, so the directions cannot drift
 * apart; a name without a row reads as cashier.
 */
#include "domain/models/staff/staff_role.hpp"

#include "domain/models/common/json_read.hpp"

namespace tamberlo {
namespace {

constexpr std::pair<StaffRole, const char*> kRoleNames[] = {
    {StaffRole::owner, "owner"},
    {StaffRole::admin, "admin"},
    {StaffRole::cashier, "cashier"},
};

}  // namespace

const char* toName(StaffRole role) { return json::enumName(role, kRoleNames); }

StaffRole staffRoleFromName(std::string_view name) { return json::enumFromName(name, kRoleNames, StaffRole::cashier); }

}  // namespace tamberlo
