#pragma once

#include <functional>

#include "features/admin/parts/back_office_page_sources.hpp"
#include "services/staff/staff_save_service.hpp"
#include "services/staff/staff_store.hpp"

namespace tamberlo {

// What the staff pages reach: the roster, made when a page opens, and the
// save its editor goes through.
struct StaffPageStores {
  std::function<StaffStore&()> staff;
  StaffSaveService staffSave;
};

// Registers the staff page.
void registerStaffPages(WorkspacePageRegistry& pages, const BackOfficePageSources& base, StaffPageStores stores);

}  // namespace tamberlo
