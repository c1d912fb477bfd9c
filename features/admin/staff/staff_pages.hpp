#pragma once

#include "features/admin/parts/back_office_page_sources.hpp"
#include "services/staff/staff_save_service.hpp"

namespace tamberlo {

class TillProviders;

// The staff save over the hub's staff, session and rights, with the stores
// an owner's new PIN goes through on the cloud shop password.
StaffSaveService staffSaveOver(TillProviders& hub, ShopAuthStore& accounts, ShopPasswordAuthService& passwords,
                               SessionPersistence& sessions, std::function<Future<void>(StoreSession)> saveShopSession);

// Registers the staff page, whose editor saves through `staffSave`.
void registerStaffPages(WorkspacePageRegistry& pages, const BackOfficePageSources& base, StaffSaveService staffSave);

}  // namespace tamberlo
