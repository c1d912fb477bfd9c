#include "features/admin/contacts/contact_pages.hpp"

#include "features/admin/contacts/admin_service_contacts_page.hpp"
#include "features/admin/contacts/admin_tax_buyers_page.hpp"

namespace tamberlo {

void registerContactPages(WorkspacePageRegistry& pages, const BackOfficePageSources& base) {
  // Opened from the reports hub, back returns there.
  pages.use(WorkspacePage::adminServiceContactsPage, [base](const RouteMatch&, auto) {
    return new AdminServiceContactsPage({.hub = base.hub, .scheduler = base.scheduler, .leave = base.routing.back});
  });
  pages.use(WorkspacePage::adminTaxBuyersPage, [base](const RouteMatch&, auto) {
    return new AdminTaxBuyersPage({.hub = base.hub, .scheduler = base.scheduler, .leave = base.routing.back});
  });
}

}  // namespace tamberlo
