#include "features/admin/staff/staff_pages.hpp"

#include "features/admin/staff/admin_staff_page.hpp"

namespace tamberlo {

void registerStaffPages(WorkspacePageRegistry& pages, const BackOfficePageSources& base, CloudOwnerPinServices pins) {
  pages.use(WorkspacePage::adminStaffPage, [base, pins](const RouteMatch&, auto go) {
    return new AdminStaffPage(
        {.hub = base.hub,
         .scheduler = base.scheduler,
         .saveShopSession = [&sessions =
                                 pins.sessions](StoreSession session) { return sessions.saveShop(std::move(session)); },
         .ownerPinBeforeSave =
             [pins](StoreSession session, QWidget* editor, std::string pin, ShopStaff staff) {
               return updateCloudOwnerPinBeforeStaffSave(pins, std::move(session), editor, std::move(pin),
                                                         std::move(staff));
             },
         .leave = [go] { go("/admin"); }});
  });
}

}  // namespace tamberlo
