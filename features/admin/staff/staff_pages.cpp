/*
 * Registers a factory that builds the staff page from the shared back-office sources and the staff
 * stores.
 */
#include "features/admin/staff/staff_pages.hpp"

#include "features/admin/staff/admin_staff_page.hpp"

namespace tamberlo {

void registerStaffPages(WorkspacePageRegistry& pages, const BackOfficePageSources& base, StaffPageStores stores) {
  // The sources and stores are captured by value because the factory can run after this function
  // has returned.
  pages.use(WorkspacePage::adminStaffPage, [base, stores](const RouteMatch&, auto go) {
    return new AdminStaffPage({.access = base.staffAccess(),
                               .staff = stores.staff(),
                               .scheduler = base.scheduler,
                               .staffSave = stores.staffSave,
                               .leave = [go] { go("/admin"); }});
  });
}

}  // namespace tamberlo
