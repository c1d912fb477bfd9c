#include "features/admin/staff/staff_pages.hpp"

#include "features/admin/staff/admin_staff_page.hpp"
#include "features/hub/till_providers.hpp"

namespace tamberlo {

StaffSaveService staffSaveOver(TillProviders& hub, ShopAuthStore& accounts, ShopPasswordAuthService& passwords,
                               SessionPersistence& sessions,
                               std::function<Future<void>(StoreSession)> saveShopSession) {
  return StaffSaveService({.staff = [&hub]() -> StaffStore& { return hub.staffStoreProvider(); },
                           .session = hub.sessionProvider,
                           .permissions = [&hub] { return hub.staffPermissionsProvider().value(); },
                           .isShopOwner = [&hub] { return hub.isShopOwnerProvider().value(); },
                           .saveShopSession = std::move(saveShopSession),
                           .accounts = accounts,
                           .passwords = passwords,
                           .sessions = sessions});
}

void registerStaffPages(WorkspacePageRegistry& pages, const BackOfficePageSources& base, StaffSaveService staffSave) {
  pages.use(WorkspacePage::adminStaffPage, [base, staffSave](const RouteMatch&, auto go) {
    return new AdminStaffPage(
        {.hub = base.hub, .scheduler = base.scheduler, .staffSave = staffSave, .leave = [go] { go("/admin"); }});
  });
}

}  // namespace tamberlo
