#pragma once

#include "features/admin/parts/back_office_page_sources.hpp"
#include "features/admin/staff/cloud_owner_pin_update.hpp"

namespace tamberlo {

// Registers the staff page; an owner's new PIN goes through `pins` first.
void registerStaffPages(WorkspacePageRegistry& pages, const BackOfficePageSources& base, CloudOwnerPinServices pins);

}  // namespace tamberlo
